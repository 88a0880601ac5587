// The platform for the connection, login and operation-log tests: the
// testbed's SOAP servers of the application system, resources (cameras and
// devices apart), users, operation log, single sign-on and video management,
// the first four behind one platform address, and fresh client singletons.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TaskBeginInfo.h"
#include "soaptestbed/DremmickServer.h"
#include "soaptestbed/GemmrothServer.h"
#include "soaptestbed/KelvarnServer.h"
#include "soaptestbed/KestrowServer.h"
#include "soaptestbed/PellwickServer.h"
#include "soaptestbed/TrosselServer.h"
#include "testbed/PlatformFront.h"

namespace platformtest {

// An application server as the application system lists it.
soaptestbed::AppServer Server(const std::string& code, const std::string& type, const std::string& ip,
                              const std::string& httpPort, const std::string& https = "");

// Forgets every client singleton and the launch values.
void ResetClientState();

class PlatformTestBed : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The camera record of a launch request for this platform.
  TASK_BEGIN_INFO Camera(const std::string& indexCode) const;
  // Points the connection at the platform and connects it.
  int Connect();
  // The operator logs in through the single-sign-on stand-in with
  // `camera`, as a launch does; the login's result (0 when it worked).
  int LogIn(const TASK_BEGIN_INFO& camera);
  // The "cas" server of the application list points at the single-sign-on stand-in.
  soaptestbed::AppServer CasServer() const;
  std::vector<soaptestbed::AppServer> DefaultServers() const;

  soaptestbed::KelvarnServer kelvarn_;
  soaptestbed::DremmickServer cameras_;
  soaptestbed::DremmickServer devices_;
  soaptestbed::TrosselServer users_;
  soaptestbed::KestrowServer operLog_;
  soaptestbed::PellwickServer sso_;
  soaptestbed::GemmrothServer vms_;
  testbed::PlatformFront front_;
};

// The child elements of the first `record` element of a SOAP body, in order.
std::vector<std::pair<std::string, std::string>> Elements(const std::string& body, const std::string& record);

}  // namespace platformtest
