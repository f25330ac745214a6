// One access check against the program's real table. The page's URL is parsed once, outside the
// loop, as the page bridge does once per navigation.

#include <benchmark/benchmark.h>

#include "context/permissions/allowed_commands.hpp"
#include "context/permissions/permission_manifests.hpp"
#include "weft/acl/access_authority.hpp"
#include "weft/url/url.hpp"

namespace {

const weft::AccessAuthority& authority() {
    static const weft::AccessAuthority a(tovra::build_permission_manifests(),
                                         tovra::build_allowed_command_table("https://tovra.app"));
    return a;
}

// `granted` is the decision the case expects. One call before the loop checks it, so a case that
// takes the wrong branch reports an error instead of a time for the wrong path.
void run(benchmark::State& state, std::string_view command, std::string_view window,
         std::string_view page, bool granted) {
    const auto& a = authority();
    // value() throws if the page text does not parse; every page passed in here is a well-formed
    // https URL.
    const weft::Url url = weft::Url::parse(page).value();
    // The same window label fills both of the first two fields, and the page origin is remote,
    // built from the parsed URL.
    const weft::CallerContext caller{window, window, weft::PageOrigin::remote(url)};
    if (a.resolve_access(command, caller).has_value() != granted) {
        state.SkipWithError("unexpected decision");
        return;
    }
    for (auto _ : state) {
        auto result = a.resolve_access(command, caller);
        benchmark::DoNotOptimize(result);
    }
}

void BM_GrantedRemoteCall(benchmark::State& state) {
    run(state, "plugin:window|close", "main", "https://tovra.app/channels/@me", true);
}
// Each refused case changes one input of the granted case: here only the window label, then only
// the page host, then only the command.
void BM_RefusedWindowLabel(benchmark::State& state) {
    run(state, "plugin:window|close", "other", "https://tovra.app/channels/@me", false);
}
void BM_RefusedOrigin(benchmark::State& state) {
    run(state, "plugin:window|close", "main", "https://evil.example/channels/@me", false);
}
void BM_KeyNotFound(benchmark::State& state) {
    run(state, "plugin:window|start_dragging", "main", "https://tovra.app/channels/@me", false);
}

BENCHMARK(BM_GrantedRemoteCall);
BENCHMARK(BM_RefusedWindowLabel);
BENCHMARK(BM_RefusedOrigin);
BENCHMARK(BM_KeyNotFound);

}  // namespace
