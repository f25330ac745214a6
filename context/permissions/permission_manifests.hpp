#pragma once

// The permission manifests of the platform's command groups and plugins, built from the
// constant data in permission_groups.cpp.

#include "weft/acl/permission_manifest.hpp"

namespace tovra {

// The seventeen manifests by group name. Every manifest has a default set ("default", the empty
// description), no further sets and no scope schema. Builds fresh owned copies on every call.
weft::ManifestMap build_permission_manifests();

}  // namespace tovra
