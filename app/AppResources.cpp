#include "app/AppResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares its function where it stands, so this must sit at
// global scope, outside every namespace.
static bool registerVeltoResources()
{
    Q_INIT_RESOURCE(velto);
    return true;
}

namespace velto {

void ensureAppResources()
{
    static const bool registered = registerVeltoResources();
    (void)registered;
}

} // namespace velto
