#pragma once
// /meta/build: the build identity of the API and of each market-data process.

#include "devservice/DevRouter.h"

namespace talvo::devservice {

void addMetaRoutes(DevRouter& router);

} // namespace talvo::devservice
