// The runtime references a global namespace table; every service installs
// its own table on its context, so the global one stays empty.
#include "envH.h"

struct Namespace namespaces[] = {{nullptr, nullptr, nullptr, nullptr}};
