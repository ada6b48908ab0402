#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace SoftwareUpdate {

// One release offered by the update feed. Every text here comes from the feed: it is plain
// text wherever it is shown.
struct UpdateItem {
    // The version compared with the running one.
    QString version;
    // The version as the user reads it (the feed's short version, else `version`).
    QString displayVersion;
    std::optional<QString> title;
    // Release notes inline, and their format name ("html" when the feed names none).
    std::optional<QString> itemDescription;
    std::optional<QString> descriptionFormat;
    // Release notes to fetch, and the full history of them; both HTTPS.
    std::optional<QUrl> releaseNotesURL;
    std::optional<QUrl> fullReleaseNotesURL;
    // The release's web page (http or https), where an information-only update sends the user.
    std::optional<QUrl> infoURL;
    bool critical = false;
    bool informationOnly = false;
    std::optional<QString> minimumSystemVersion;
    // The archive: HTTPS, its exact length and the Ed25519 signature over all of its bytes.
    // Absent for an information-only release.
    std::optional<QUrl> archiveURL;
    std::int64_t archiveLength = 0;
    QByteArray archiveSignature;

    friend bool operator==(const UpdateItem&, const UpdateItem&) = default;
};

// Where an update session stands when an update is offered.
struct UpdateState {
    bool userInitiated = false;
    // 0 not downloaded, 1 downloaded (ready to install), 2 installing.
    int stage = 0;

    friend bool operator==(const UpdateState&, const UpdateState&) = default;
};

// The answer to an offered update.
enum class UpdateChoice { install, dismiss, skip };

struct UpdateError {
    enum class Code {
        noFeedAddress,
        insecureFeedAddress,
        feedUnreadable,
        feedInvalid,
        noUpdate,
        networkFailure,
        downloadFailed,
        signatureInvalid,
        noPublicKey,
        extractionFailed,
        installFailed,
        notWritable,
        cancelled,
    };
    Code code = Code::feedUnreadable;
    // A sentence for the user.
    QString localizedDescription;

    friend bool operator==(const UpdateError&, const UpdateError&) = default;
};

// The running app as the updater sees it.
struct HostBundle {
    QString identifier;
    std::optional<QString> displayName;
    std::optional<QString> name;
    // The version the user reads, and the one compared with the feed's.
    std::optional<QString> shortVersion;
    QString version;
    // The folder the app was installed into, which an update replaces as a whole, and the
    // program inside it that a relaunch starts.
    QString installFolder;
    QString executablePath;

    // The name in the updater's texts: display name, else name, else "This app".
    QString nameForTexts() const;
};

} // namespace SoftwareUpdate
