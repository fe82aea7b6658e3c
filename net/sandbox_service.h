#pragma once
// What scripts ask of the security sandbox, which lives with the network
// layer: opening a movie's domain to others (System.security.allowDomain
// and allowInsecureDomain) and whether code of one movie may reach
// another. Movies are named by URL and version.
#include <string>
#include <vector>

namespace lumora {

class SandboxService {
 public:
  virtual ~SandboxService() = default;
  virtual void allowDomain(const std::string& movieUrl, int version, const std::vector<std::string>& domains,
                           bool insecureCall) = 0;
  virtual bool canAccess(const std::string& accessorUrl, int accessorVersion, const std::string& targetUrl,
                         int targetVersion) = 0;
};

}  // namespace lumora
