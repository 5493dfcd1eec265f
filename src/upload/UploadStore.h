// What the upload library keeps between runs, and where.
//
// - The dialog's settings that are no secret (protocol, server, port, user, server
//   folder, key file) go into the program's profile, section "Upload" of "profile.ini"
//   in the user's config folder, in the profile's tagged form ("sz:", "dword:").
// - Accepted SFTP host keys go into "known_hosts" (OpenSSH format) in the user's data
//   folder.
// - A password is kept only in the desktop's Secret Service, and only when the user asks
//   for it; never in a file.
//
// The library runs inside the program but is built on its own, so it finds the program's
// per-user folders itself: "HalvardMedia/Lattica 2.0" under the desktop's config and
// data locations (XDG_CONFIG_HOME, XDG_DATA_HOME).
#pragma once

#include "upload/UploadEngine.h"

#include <QString>
#include <optional>

namespace upload {

QString UploadProfileFile();
QString UploadKnownHostsFile();

// The kept settings; the password is always empty. Defaults when nothing was kept.
SUploadSettings LoadUploadSettings();
// Keeps everything but the password (and the placement, which is the site's); false when
// the profile could not be written.
bool SaveUploadSettings(const SUploadSettings& settings);

// Whether a Secret Service answers on the session bus.
bool SecretServiceAvailable();
// The password kept for this protocol, server, port and user.
std::optional<QString> LookUpPassword(const SUploadSettings& settings);
// Keeps settings.password in the Secret Service for the login; false with the reason.
bool RememberPassword(const SUploadSettings& settings, QString& error);
// Removes a kept password of the login, if any.
void ForgetPassword(const SUploadSettings& settings);

} // namespace upload
