#include "soaptestbed/DremmickServer.h"

#include "DremmickNamespaces.h"
#include "dremmicksrvH.h"

namespace soaptestbed {

DremmickServer::DremmickServer() : TextResultServer(&dremmicksrv::soap_serve, dremmick_ns::Table().Get()) {}

}  // namespace soaptestbed

namespace dremmicksrv {

int cs1__findDynRes(struct soap* soap, cs1__userPriv*, cs1__param4DynRes*, cs1__findDynResResponse& response) {
  return soaptestbed::TextResultServer::Answer(soap, response.return_);
}

}  // namespace dremmicksrv
