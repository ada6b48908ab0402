#pragma once

#include <QByteArray>
#include <QUrl>

#include <optional>

// The update settings this copy was built with (CMake cache variables DOCKHAVEN_UPDATE_FEED_URL
// and DOCKHAVEN_UPDATE_PUBLIC_KEY, the base64 of a raw Ed25519 public key). A build without
// them has no feed and installs nothing.
namespace SoftwareUpdate::BuildSettings {

std::optional<QUrl> feedURL();
// Empty when the build has no key or the key is not 32 bytes.
QByteArray publicKey();

} // namespace SoftwareUpdate::BuildSettings
