#pragma once

#include "recognition/steel/BentSheet.h"
#include "recognition/steel/BoxSection.h"

namespace velto {

// The recognition catalogues as the settings store keeps them, under
// "recognition/". Stored entries that are not usable (not numbers, not
// finite, not greater than 0) and malformed JSON are dropped without a
// message; the functions never fail.
BentSheetCatalog loadBentSheetCatalog();
void saveBentSheetCatalog(const BentSheetCatalog& catalog);

BoxSectionCatalog loadBoxSectionCatalog();
void saveBoxSectionCatalog(const BoxSectionCatalog& catalog);

// Hands both stored catalogues to recognition, which uses them from its next
// run on: at start-up and after a catalogue dialog was accepted.
void installRecognitionCatalogs();

} // namespace velto
