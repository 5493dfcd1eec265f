// The transfer half of the upload library, without windows: it sends every regular file
// of a built site folder to an FTPS, SFTP or FTP server over one connection.
//
// Rules it keeps:
// - FTPS is explicit TLS, required for the login and the data; the certificate and host
//   name are checked against the system's (or the given) CAs and never skipped.
// - The user name and password go only through libcurl's own options, never into a URL,
//   a message or a log.
// - Only regular files are sent; links are not followed. Each remote name is the file's
//   relative path, each component percent-encoded; a component holding a control
//   character or "\", or being "." or "..", stops the upload before anything is sent.
// - An SFTP server is trusted only by a host key in the known-hosts file. A server not in
//   the file is refused with its key's SHA-256 fingerprint, for the user to compare and
//   accept (AcceptHostKey); a server whose key differs from the one kept is refused.
// - Each file goes up as NAME.part and is then renamed over NAME (SFTP removes the old
//   NAME first), so a reader never sees half a file. Nothing else on the server is deleted.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace upload {

enum class Protocol { Ftps, Sftp, Ftp };

struct SUploadSettings {
    Protocol protocol = Protocol::Ftps;
    QString host;
    int port = 0; // 0: the protocol's own
    QString user;
    QString password;
    QString remoteFolder;   // relative to the login folder; "" for the login folder
    int placement = 0;      // 0: remoteFolder/<site folder's name>; 1: remoteFolder itself
    QString caFile;         // extra CAs (FTPS); "" for the system's
    QString knownHostsFile; // SFTP host keys (OpenSSH format; may not exist yet; "": none known)
    QString privateKeyFile; // SFTP key login; "" for the password
};

// What the SFTP host-key check found when it refused a server.
struct SHostKeyCheck {
    enum class Status { None, Unknown, Changed };
    Status status = Status::None;
    QString fingerprint;       // the server's key, "SHA256:..." as ssh-keygen shows it
    QString keptFingerprint;   // Changed: the key the known-hosts file holds
    QByteArray knownHostsLine; // Unknown: the line that accepts this key, without "\n"
};

// "SHA256:" and the unpadded base64 of the SHA-256 of a public key blob.
QString HostKeyFingerprint(const QByteArray& keyBlob);
// The known-hosts line for a key blob of the server: "[host]:port type base64", the
// brackets and port only when the port is not 22; empty when the blob is damaged.
QByteArray KnownHostsLine(const QString& host, int port, const QByteArray& keyBlob);
// Adds the line to the known-hosts file, written atomically (its folder made);
// false with the reason.
bool AcceptHostKey(const QString& knownHostsFile, const QByteArray& line, QString& error);

// The relative paths of the regular files under the folder, sorted; false with the reason
// when a name cannot be sent safely.
bool CollectSiteFiles(const QString& siteFolder, QStringList& files, QString& error);
// A relative path as it goes into the URL, each component percent-encoded.
QString EncodeRemotePath(const QString& relative);

// Sends the folder; true when every file arrived. progress(done, total) may return false
// to cancel. hostKey, when given, says why an SFTP server's key was refused. connections, when given, counts
// the connections made: for FTP one control connection for the whole site (unless the server drops it) and
// each file's data one.
bool UploadSite(const QString& siteFolder, const SUploadSettings& settings, QString& error,
                const std::function<bool(int, int)>& progress = {}, int* connections = nullptr,
                SHostKeyCheck* hostKey = nullptr);

} // namespace upload
