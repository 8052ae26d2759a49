#pragma once
#include <string>

namespace pl::files {

// What a load or save asks of the rest of the program: the trace record, the link settings
// file and the status bar's snapshot. Each defaults to doing nothing.
class ProjectFileHooks {
public:
    virtual ~ProjectFileHooks() = default;
    virtual void traceInfo(const std::string& /*text*/) {}
    virtual void resetStatusSnapshot() {}
    virtual void saveLinkSettings() {}
    virtual void reloadLinkSettings() {}
};

}  // namespace pl::files
