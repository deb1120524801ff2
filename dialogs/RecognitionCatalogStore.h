#pragma once

#include "recognition/steel/BentSheet.h"
#include "recognition/steel/BoxSection.h"

#include <functional>

// Where a catalogue dialog reads its catalogue when it opens and writes it on
// OK. The application keeps the catalogues in its settings store, above this
// library, and hands its own load and save functions in.
struct BentSheetCatalogStore {
    std::function<velto::BentSheetCatalog()> load;
    std::function<void(const velto::BentSheetCatalog&)> save;
};

struct BoxSectionCatalogStore {
    std::function<velto::BoxSectionCatalog()> load;
    std::function<void(const velto::BoxSectionCatalog&)> save;
};
