/*
 * Turns an update endpoint's body into a ReleaseDocument in fixed stages: a nesting limit on the
 * raw text, then a non-throwing JSON parse whose callback feeds DuplicateKeys, then the version,
 * notes, date and platform fields in turn. Each stage returns the first rule it finds broken.
 * DuplicateKeys keeps a stack of open containers, and each object's frame records the known keys
 * it has seen. A document fills either platforms or every_platform, never both, and
 * ReleaseDocument::platform relies on that.
 */
#include "weft/plugins/updater/release_document.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "weft/core/json_depth.hpp"
#include "weft/plugins/updater/rfc3339.hpp"

namespace weft::plugins {

namespace {

using Json = nlohmann::json;

// Tracks the keys of every open object while the parser runs, so that a known key given twice
// is caught (the JSON value keeps only the last one).
class DuplicateKeys {
  public:
    bool on_event(Json::parse_event_t event, const Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                // Each container pushes a frame named by the key that opened it, which is empty
                // for the root and for array items; clearing last_key_ keeps array items from
                // taking the array's key.
                frames_.push_back({last_key_, event == Json::parse_event_t::object_start, {}});
                last_key_.clear();
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                if (!frames_.empty()) {
                    frames_.pop_back();
                }
                break;
            case Json::parse_event_t::key:
                last_key_ = parsed.get<std::string>();
                check(last_key_);
                break;
            case Json::parse_event_t::value:
                // Values need no bookkeeping, and every event returns true, so the callback only
                // watches and never drops anything from the parsed JSON.
                break;
        }
        return true;
    }

    [[nodiscard]] const std::optional<std::string>& duplicate() const { return duplicate_; }

  private:
    struct Frame {
        std::string name;
        bool object;
        std::set<std::string, std::less<>> seen;
    };

    void check(const std::string& key) {
        if (duplicate_ || frames_.empty() || !frames_.back().object) {
            return;
        }
        // Known keys live at two depths: the root, with one frame, and an entry inside the root's
        // `platforms` object, with three frames. For {"platforms":{"linux-x86_64":{"url":…}}} the
        // stack at `url` is root, `platforms`, `linux-x86_64`.
        const bool root = frames_.size() == 1;
        const bool entry = frames_.size() == 3 && frames_[0].object && frames_[1].object &&
                           frames_[1].name == "platforms";
        std::string_view known;
        if (root) {
            // `version` and `name` share one slot, so {"version":"1.0.0","name":"1.0.1"} is a
            // duplicate, reported as `name`.
            if (key == "version" || key == "name") {
                known = "version";
            } else if (key == "notes" || key == "pub_date" || key == "platforms" || key == "url" ||
                       key == "signature") {
                known = key;
            }
        } else if (entry && (key == "url" || key == "signature")) {
            known = key;
        }
        // A set insert that finds the key already present marks the duplicate; only the first one
        // found is kept, spelled as the document spelled it.
        if (!known.empty() && !frames_.back().seen.emplace(known).second) {
            duplicate_ = key;
        }
    }

    std::vector<Frame> frames_;
    std::string last_key_;
    std::optional<std::string> duplicate_;
};

// A key's value when present and not null.
const Json* member(const Json& object, std::string_view key) {
    // A key present with a null value counts as absent, so "notes": null means no notes and "url":
    // null reads as a missing url.
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

Result<std::optional<std::string>> optional_text(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (value == nullptr) {
        return std::optional<std::string>();
    }
    if (!value->is_string()) {
        return fail("the release document's `" + std::string(key) + "` must be a string");
    }
    return std::optional<std::string>(value->get<std::string>());
}

// `url` then `signature`, the first missing one named; `where` says whose they are.
Result<ReleasePlatform> read_platform(const Json& object, const std::string& where) {
    const Json* url_value = member(object, "url");
    if (url_value == nullptr) {
        return fail(where + " has no `url`");
    }
    if (!url_value->is_string()) {
        return fail(where + ": `url` must be a string");
    }
    auto url = Url::parse(url_value->get_ref<const std::string&>());
    if (!url) {
        return fail(where + ": `url` is not a URL: " + url.error().message());
    }
    const Json* signature = member(object, "signature");
    if (signature == nullptr) {
        return fail(where + " has no `signature`");
    }
    if (!signature->is_string()) {
        return fail(where + ": `signature` must be a string");
    }
    return ReleasePlatform{.url = std::move(*url), .signature = signature->get<std::string>()};
}

}  // namespace

Result<ReleasePlatform> ReleaseDocument::platform(std::span<const std::string> keys) const {
    // The top-level url and signature serve whatever keys are asked for; parsing never sets this
    // alongside platforms.
    if (every_platform) {
        return *every_platform;
    }
    for (const auto& key : keys) {
        if (const auto found = platforms.find(key); found != platforms.end()) {
            return found->second;
        }
    }
    // Names every key tried, e.g. `linux-x86_64-app`, `linux-x86_64`; an empty `platforms` object
    // leaves the map empty, so lookups on it always end here.
    std::string names;
    for (const auto& key : keys) {
        names += (names.empty() ? "`" : ", `") + key + "`";
    }
    return fail("the release document has no platform entry for " + names);
}

// A release document nests two levels (platforms, then an entry); unknown keys may nest more,
// but nothing a server means needs this many.
constexpr std::size_t kMaxReleaseDocumentDepth = 64;

Result<ReleaseDocument> parse_release_document(std::string_view body) {
    // Checked on the raw text before the parser runs, so a deeply nested body is refused without
    // being parsed.
    if (!json_nesting_within(body, kMaxReleaseDocumentDepth)) {
        return fail("the release document nests more than " +
                    std::to_string(kMaxReleaseDocumentDepth) + " levels deep");
    }
    DuplicateKeys duplicates;
    // With allow_exceptions false, malformed JSON yields a discarded value instead of a throw; the
    // callback sees every event of the parse.
    Json json = Json::parse(
        body,
        [&duplicates](int /*depth*/, Json::parse_event_t event, Json& parsed) {
            return duplicates.on_event(event, parsed);
        },
        /*allow_exceptions=*/false);
    if (json.is_discarded()) {
        return fail("the release document is not valid JSON");
    }
    if (!json.is_object()) {
        return fail("the release document must be a JSON object");
    }
    // Duplicates are reported only once the body has proved to be a JSON object, and before any
    // field is read.
    if (const std::optional<std::string>& twice = duplicates.duplicate(); twice.has_value()) {
        return fail("the release document gives `" + *twice + "` twice");
    }

    ReleaseDocument document;
    // `name` is read only when `version` is absent or null; {"version":null,"name":"1.0.0"} has
    // already failed as a duplicate, because both keys take the one slot.
    const Json* version = member(json, "version");
    if (version == nullptr) {
        version = member(json, "name");
    }
    if (version == nullptr) {
        return fail("the release document has no `version`");
    }
    if (!version->is_string()) {
        return fail("the release document's `version` must be a string");
    }
    std::string_view version_text = version->get_ref<const std::string&>();
    // Every leading v goes: "vv1.2.3" is parsed as "1.2.3", and an error message quotes the
    // stripped text.
    while (version_text.starts_with('v')) {
        version_text.remove_prefix(1);
    }
    auto parsed = SemVer::parse(version_text);
    if (!parsed) {
        return fail("the release document's version `" + std::string(version_text) +
                    "` is not a semantic version: " + parsed.error().message());
    }
    document.version = std::move(*parsed);

    auto notes = optional_text(json, "notes");
    if (!notes) {
        return std::unexpected(notes.error());
    }
    document.notes = std::move(*notes);
    auto pub_date = optional_text(json, "pub_date");
    if (!pub_date) {
        return std::unexpected(pub_date.error());
    }
    if (const std::optional<std::string>& date = *pub_date;
        date.has_value() && !is_rfc3339_date_time(*date)) {
        return fail("the release document's `pub_date` `" + *date +
                    "` is not an RFC 3339 date-time");
    }
    document.pub_date = std::move(*pub_date);

    // A `platforms` key that is present and not null selects per-entry reading; otherwise the root
    // itself must carry url and signature.
    if (const Json* platforms = member(json, "platforms")) {
        if (!platforms->is_object()) {
            return fail("the release document's `platforms` must be an object");
        }
        // Every entry must be valid, not only the one this build will use; the first bad entry
        // fails the whole document.
        for (const auto& [key, entry] : platforms->items()) {
            const std::string where = "platform `" + key + "`";
            if (!entry.is_object()) {
                return fail(where + " must be an object");
            }
            auto platform = read_platform(entry, where);
            if (!platform) {
                return std::unexpected(platform.error());
            }
            document.platforms.emplace(key, std::move(*platform));
        }
    } else {
        auto platform = read_platform(json, "the release document");
        if (!platform) {
            return std::unexpected(platform.error());
        }
        document.every_platform = std::move(*platform);
    }
    // raw is the parsed value, moved in last because the fields above were read from it.
    document.raw = std::move(json);
    return document;
}

}  // namespace weft::plugins
