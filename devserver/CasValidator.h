#pragma once
#include <memory>
#include <optional>
#include <string>

namespace devserver {

class TlsContext;

// The community's CAS client: asks the CAS server's serviceValidate whether a service ticket is
// good, over a real HTTP request, and reads the CAS 2.0 answer.
class CasValidator {
 public:
  // With `tls`, CAS is asked over https and must present the certificate of that context.
  CasValidator(std::string casHost, int casPort, std::shared_ptr<const TlsContext> tls = nullptr);
  // The user name on success; none when the ticket is refused or CAS cannot be asked.
  std::optional<std::string> validate(const std::string& service, const std::string& ticket) const;

 private:
  std::string _Host;
  int _Port;
  std::shared_ptr<const TlsContext> _Tls;
};

// Reads a CAS 2.0 serviceResponse; the user on authenticationSuccess.
std::optional<std::string> userOfServiceResponse(const std::string& xml);

}  // namespace devserver
