/*
 * Answers the save operation with the server's common result text; the operation log that is sent
 * does not affect the answer.
 */
#include "soaptestbed/KestrowServer.h"

#include "KestrowNamespaces.h"
#include "kestrowsrvH.h"

namespace soaptestbed {

KestrowServer::KestrowServer() : TextResultServer(&kestrowsrv::soap_serve, kestrow_ns::Table().Get()) {}

}  // namespace soaptestbed

namespace kestrowsrv {

int cs1__save(struct soap* soap, cs1__operationLog*, cs1__saveResponse& response) {
  return soaptestbed::TextResultServer::Answer(soap, response.return_);
}

}  // namespace kestrowsrv
