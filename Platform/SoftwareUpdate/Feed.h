#pragma once

#include "Platform/SoftwareUpdate/UpdateItem.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <variant>

namespace SoftwareUpdate {

// The update feed: an RSS 2.0 document whose items carry their details in our namespace.
//
//   <rss version="2.0" xmlns:su="urn:qorvel72:software-update:1">
//     <channel>
//       <item>
//         <title>Dockhaven 1.2</title>
//         <link>https://example.org/dockhaven/1.2</link>            (release page)
//         <su:version>1.2.0</su:version>                              (required)
//         <su:shortVersionString>1.2</su:shortVersionString>
//         <description su:format="html">…</description>             (inline notes)
//         <su:releaseNotesLink>https://…</su:releaseNotesLink>
//         <su:fullReleaseNotesLink>https://…</su:fullReleaseNotesLink>
//         <su:criticalUpdate/>  <su:informationalUpdate/>
//         <su:minimumSystemVersion>6.1</su:minimumSystemVersion>
//         <enclosure url="https://…/dockhaven-1.2.tar.xz" length="123456"
//                    su:edSignature="base64 of 64 bytes"/>
//       </item>
//     </channel>
//   </rss>
//
// An item that misses a required field, or whose links break the rules (archive and notes over
// HTTPS only, a release page over http or https), is left out; the rest of the feed still
// counts. An information-only item needs no enclosure; any other needs one.
namespace Feed {

inline constexpr auto namespaceURI = "urn:qorvel72:software-update:1";
// The most a feed may weigh; a longer answer is not read.
inline constexpr qint64 maxBytes = 1 << 20;

struct ParseError {
    QString reason;
};

std::variant<QList<UpdateItem>, ParseError> parse(const QByteArray& document);

// The newest item that is newer than `currentVersion` and runs on `systemVersion` (items with
// a minimum system version that cannot be compared are left out). None when there is none.
std::optional<UpdateItem> newestApplicable(const QList<UpdateItem>& items, const QString& currentVersion,
                                           const QString& systemVersion);

} // namespace Feed
} // namespace SoftwareUpdate
