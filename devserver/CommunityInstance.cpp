/*
 * Puts one community server together from its session store, media store and HTTP server. The
 * order is construction, bindTo(), serve(), then start(), because the handlers need the final base
 * address.
 */
#include "devserver/CommunityInstance.h"

namespace devserver {

CommunityInstance::CommunityInstance(std::string role, std::string name, const std::filesystem::path& mediaRoot,
                                     Recorder& recorder, FaultTable& faults,
                                     std::function<void(const std::string&)> log)
    : _Name(std::move(name)), _Store(mediaRoot), _Server(std::move(role), recorder, faults, std::move(log)) {}

void CommunityInstance::bindTo(const std::string& host, int port) { _Server.bindTo(host, port); }

// The community and media roles share the one session store. The config is kept by reference and
// must outlive this instance.
void CommunityInstance::serve(const ServerConfig& config, const std::string& casUrl, CasValidator validator,
                              const std::vector<InstanceInfo>& instances, size_t self,
                              const ViewerScripts& viewer) {
  _Community = std::make_unique<CommunityRole>(_Server, _Sessions, config, casUrl, std::move(validator));
  _Media = std::make_unique<MediaRole>(_Server, _Sessions, config, _Store, viewer);
  _Pages = std::make_unique<CommunityPages>(_Server, config, instances, self, viewer);
}

}  // namespace devserver
