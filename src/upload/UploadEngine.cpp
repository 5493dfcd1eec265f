/*
 * Turns a local folder into a run of libcurl uploads on one easy handle, so the login and
 * connection can be reused from file to file. UploadSite gathers and checks the names, sets the
 * options common to the run, then changes only the URL, source file, size and follow-up commands
 * in its loop. For SFTP, libcurl calls CheckHostKey while connecting, and its verdict comes back
 * through an SHostKeyContext that UploadSite reads after the failed transfer. AcceptHostKey is the
 * separate step that stores the line offered there; the upload then has to be started again.
 */
#include "upload/UploadEngine.h"

#include "platform/TempNames.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>
#include <memory>
#include <sys/stat.h>

namespace upload {

namespace {

// Compares the component as a whole, so ".." is refused while "a..b" passes. Control characters
// matter because the FTP rename commands carry the plain name, where a line break would end the
// command early. Characters above 0x7F are accepted; they travel as UTF-8.
bool IsSafeComponent(const QString& part)
{
    if (part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral(".."))
        return false;
    for (QChar c : part)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('\\'))
            return false;
    return true;
}

// A path in an SFTP command: in double quotes, with the quote and the backslash escaped
// as the transfer library's command reader expects, so that no name can end it early.
QByteArray QuoteSftpPath(const QString& path)
{
    QByteArray quoted = "\"";
    for (const char c : path.toUtf8()) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// Lets CurlPtr close the handle, and with it the connection, on each early return of UploadSite.
struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

// libcurl's read callback; stream is the QFile set as CURLOPT_READDATA. Returning 0 tells libcurl
// the data has ended, so a read error (-1) must become CURL_READFUNC_ABORT, or it would look like
// a huge byte count.
size_t ReadFromFile(char* buffer, size_t size, size_t count, void* stream)
{
    auto* file = static_cast<QFile*>(stream);
    const qint64 read = file->read(buffer, static_cast<qint64>(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(read);
}

// FTPS shares port 21 with FTP because the TLS here is explicit: the connection starts as FTP and
// is then upgraded.
int DefaultPort(Protocol protocol)
{
    return protocol == Protocol::Sftp ? 22 : 21;
}

// Joins folder parts into a path without leading or trailing "/".
QString JoinRemote(const QStringList& parts)
{
    // Splitting the parts again drops empty pieces, so "/www/" and "img/a.png" give
    // "www/img/a.png", and an empty part adds no slash.
    QStringList kept;
    for (const QString& part : parts)
        for (const QString& piece : part.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            kept << piece;
    return kept.join(QLatin1Char('/'));
}

// The key type a public key blob names in its first field ("ssh-ed25519",
// "ecdsa-sha2-nistp256" ...); empty when the blob is damaged.
QByteArray KeyTypeOf(const QByteArray& blob)
{
    // The blob starts with a 4-byte big-endian length, then the type's text: 00 00 00 0B is
    // followed by the 11 characters of "ssh-ed25519". This size check must come first, as it also
    // keeps size() - 4 below from going negative.
    if (blob.size() < 4)
        return {};
    // The quint8 casts stop a byte of 0x80 or more from being sign-extended into the higher bits.
    const quint32 length = (quint32(quint8(blob[0])) << 24) | (quint32(quint8(blob[1])) << 16) |
                           (quint32(quint8(blob[2])) << 8) | quint32(quint8(blob[3]));
    if (length == 0 || length > 64 || length > quint32(blob.size() - 4))
        return {};
    const QByteArray type = blob.mid(4, static_cast<qsizetype>(length));
    // The type is written unquoted into a known-hosts line, so a space or line break in it would
    // shift the fields or start another line.
    for (char c : type)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '@' || c == '.'))
            return {};
    return type;
}

// libcurl hands over keys in two forms: with len above 0 the bytes are the raw blob, with len 0
// they are null-terminated base64. Both become the raw blob here, so the fingerprints of the kept
// and the offered key can be compared.
QByteArray KeyBlob(const curl_khkey* key)
{
    if (!key || !key->key)
        return {};
    if (key->len > 0)
        return QByteArray(key->key, static_cast<qsizetype>(key->len));
    return QByteArray::fromBase64(QByteArray(key->key));
}

// Carries the server's name and port into CheckHostKey and its verdict back out. The check stays
// at Status::None unless the callback refused a key.
struct SHostKeyContext {
    QString host;
    int port = 22;
    SHostKeyCheck check;
};

// Decides on the server's key once libcurl matched it against the known-hosts file:
// only a kept key passes; anything else is refused and described, never added here.
int CheckHostKey(CURL*, const curl_khkey* knownKey, const curl_khkey* foundKey, curl_khmatch match,
                 void* data)
{
    auto* context = static_cast<SHostKeyContext*>(data);
    if (match == CURLKHMATCH_OK)
        return CURLKHSTAT_FINE;
    const QByteArray found = KeyBlob(foundKey);
    context->check.fingerprint = HostKeyFingerprint(found);
    // Only a mismatch has a kept key to show. Other results count as Unknown and get the line that
    // AcceptHostKey can store; a changed key gets no such line, so it cannot be accepted by the
    // same route.
    if (match == CURLKHMATCH_MISMATCH) {
        context->check.status = SHostKeyCheck::Status::Changed;
        context->check.keptFingerprint = HostKeyFingerprint(KeyBlob(knownKey));
    } else {
        context->check.status = SHostKeyCheck::Status::Unknown;
        context->check.knownHostsLine = KnownHostsLine(context->host, context->port, found);
    }
    return CURLKHSTAT_REJECT;
}

// Expects a check whose status is Changed or Unknown. Passing the strings to one arg() call
// replaces the markers in a single pass, so a "%2" inside the host name is not taken for a marker.
QString HostKeyMessage(const QString& host, const SHostKeyCheck& check)
{
    if (check.status == SHostKeyCheck::Status::Changed)
        return QStringLiteral(
                   "The host key of the server %1 has changed since it was accepted, so the upload "
                   "was refused. Someone may be intercepting the connection, or the server was "
                   "set up again; ask its provider. Kept key: %2; key offered now: %3.")
            .arg(host, check.keptFingerprint, check.fingerprint);
    return QStringLiteral("The server %1 is not known yet. The fingerprint of its host key is %2; compare it "
                          "with the one your provider gives before accepting it.")
        .arg(host, check.fingerprint);
}

} // namespace

// The digest's 32 bytes make 44 base64 characters, the last one "="; without it the text is
// "SHA256:" plus 43 characters.
QString HostKeyFingerprint(const QByteArray& keyBlob)
{
    const QByteArray digest = QCryptographicHash::hash(keyBlob, QCryptographicHash::Sha256);
    return QStringLiteral("SHA256:") +
           QString::fromLatin1(digest.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
}

QByteArray KnownHostsLine(const QString& host, int port, const QByteArray& keyBlob)
{
    const QByteArray type = KeyTypeOf(keyBlob);
    const QByteArray name = QUrl::toAce(host);
    if (type.isEmpty() || name.isEmpty())
        return {};
    // With port 2222 and the host "myhost" this gives "[myhost]:2222"; with port 22 just "myhost".
    // The name is in its ASCII form, as in the URL UploadSite connects to, so that the lookup
    // finds the entry again.
    const QByteArray where = port == 22 ? name : "[" + name + "]:" + QByteArray::number(port);
    return where + ' ' + type + ' ' + keyBlob.toBase64();
}

bool AcceptHostKey(const QString& knownHostsFile, const QByteArray& line, QString& error)
{
    // An empty line is what KnownHostsLine returns for a damaged blob. A line break inside would
    // add more than one entry.
    if (line.isEmpty() || line.contains('\n') || knownHostsFile.isEmpty()) {
        error = QStringLiteral("The host key cannot be kept.");
        return false;
    }
    QByteArray text;
    QFile old(knownHostsFile);
    // The file is rewritten as a whole, so an existing list that cannot be read must stop here;
    // going on would replace it with the new line alone.
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("The list of known host keys %1 cannot be read.").arg(knownHostsFile);
            return false;
        }
        text = old.readAll();
        old.close();
        // Without this, a last line lacking its line break would run together with the new entry
        // and spoil both.
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += '\n';
    }
    text += line + '\n';
    QDir().mkpath(QFileInfo(knownHostsFile).absolutePath());
    QSaveFile file(knownHostsFile);
    // QSaveFile writes to a temporary file that commit() renames over the old one, so a failure at
    // any of the three steps leaves the old list as it was. A failed mkpath above also shows up
    // here, as a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        error = QStringLiteral("The host key could not be kept in %1: %2")
                    .arg(knownHostsFile, file.errorString());
        return false;
    }
    return true;
}

// On failure the list may already hold some names, so it is only usable when the result is true.
// Folders are walked but not listed: an empty folder does not reach the server, and a folder's
// name is checked only through the files in it.
bool CollectSiteFiles(const QString& siteFolder, QStringList& files, QString& error)
{
    files.clear();
    const QDir root(siteFolder);
    if (!root.exists()) {
        error = QStringLiteral("The site folder %1 does not exist.").arg(siteFolder);
        return false;
    }
    // NoSymLinks: a link is neither followed into nor sent.
    QDirIterator it(siteFolder,
                    QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        // lstat looks at the entry itself rather than a link's target. It drops the folders the
        // iterator also returns, and entries that vanished since they were listed.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A file a killed build left half written is no part of the site.
        if (paths::IsAtomicTempName(it.fileName()))
            continue;
        const QString relative = root.relativeFilePath(path);
        for (const QString& part : relative.split(QLatin1Char('/'))) {
            if (!IsSafeComponent(part)) {
                error = QStringLiteral("The file name %1 cannot be sent safely.").arg(relative);
                return false;
            }
        }
        files << relative;
    }
    // Directory order depends on the file system; sorting gives the same upload order for the same
    // files.
    files.sort();
    return true;
}

// Encodes component by component so the "/" between them stays a separator: "my img/a#1.png"
// becomes "my%20img/a%231.png". Without it, "#" would start a URL fragment.
QString EncodeRemotePath(const QString& relative)
{
    QStringList encoded;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(part));
    return encoded.join(QLatin1Char('/'));
}

// Local checks come before the first connection. A later failure or cancel leaves the files
// already renamed in place on the server. A folder without files makes no connection, reports
// progress(0, 0) and returns true.
bool UploadSite(const QString& siteFolder, const SUploadSettings& settings, QString& error,
                const std::function<bool(int, int)>& progress, int* connections, SHostKeyCheck* hostKey)
{
    // The outputs are cleared before the first possible return, so a caller does not read values
    // from an earlier run.
    if (connections)
        *connections = 0;
    if (hostKey)
        *hostKey = {};
    QStringList files;
    if (!CollectSiteFiles(siteFolder, files, error))
        return false;
    for (const QString& part : settings.remoteFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (!IsSafeComponent(part)) {
            error = QStringLiteral("The server folder %1 cannot be used.").arg(settings.remoteFolder);
            return false;
        }
    // Either character would move the end of the host part once the name is put into the URL.
    if (settings.host.isEmpty() || settings.host.contains(QLatin1Char('/')) ||
        settings.host.contains(QLatin1Char('@'))) {
        error = QStringLiteral("The server name is not valid.");
        return false;
    }

    // With the server folder "/www/" and the site folder "/home/u/MySite/", placement 0 gives
    // "www/MySite" and placement 1 gives "www". cleanPath removes the trailing slash, without
    // which fileName() would be empty.
    const QString base =
        JoinRemote({settings.remoteFolder,
                    settings.placement == 0 ? QFileInfo(QDir::cleanPath(siteFolder)).fileName() : QString()});
    const bool sftp = settings.protocol == Protocol::Sftp;
    // An SFTP server is only trusted by a host key already known; without a list (or with
    // a missing one) no key is known and the server is refused with its fingerprint.
    const int port = settings.port > 0 ? settings.port : DefaultPort(settings.protocol);
    const QString origin = QStringLiteral("%1://%2:%3/")
                               .arg(sftp ? QStringLiteral("sftp") : QStringLiteral("ftp"),
                                    QString::fromLatin1(QUrl::toAce(settings.host)))
                               .arg(port);
    // SFTP paths count from the login folder ("~"), FTP paths from the login folder too.
    const QString root = sftp ? QStringLiteral("~/") : QString();

    CurlPtr curl(curl_easy_init());
    if (!curl) {
        error = QStringLiteral("The transfer could not be started.");
        return false;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(settings.caFile);
    // libcurl consults the key callback only when a known-hosts file is set, so an empty setting
    // is replaced by a file that reads as empty.
    const QByteArray knownHosts = settings.knownHostsFile.isEmpty()
                                      ? QByteArray("/dev/null")
                                      : QFile::encodeName(settings.knownHostsFile);
    const QByteArray key = QFile::encodeName(settings.privateKeyFile);

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals, which would affect the whole program this library is
    // loaded into.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Limits the connection phase only, so a large file may take longer than 20 seconds.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, sftp ? "sftp" : "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    if (!sftp || key.isEmpty())
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    // Makes the missing folders of the path during the upload, for SFTP as well as FTP; no other
    // step creates them.
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadFromFile);
    if (settings.protocol == Protocol::Ftps) {
        // CURLUSESSL_ALL makes the transfer fail when the server offers no TLS, instead of going
        // on unencrypted.
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty())
            curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    }
    SHostKeyContext keyContext;
    keyContext.host = settings.host;
    keyContext.port = port;
    if (sftp) {
        curl_easy_setopt(c, CURLOPT_SSH_KNOWNHOSTS, knownHosts.constData());
        curl_easy_setopt(c, CURLOPT_SSH_KEYFUNCTION, CheckHostKey);
        curl_easy_setopt(c, CURLOPT_SSH_KEYDATA, &keyContext);
        if (!key.isEmpty()) {
            // Only the key login is tried, so a refused key does not fall back to a password.
            curl_easy_setopt(c, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PUBLICKEY));
            curl_easy_setopt(c, CURLOPT_SSH_PRIVATE_KEYFILE, key.constData());
        }
    }

    for (int i = 0; i < files.size(); ++i) {
        // i is the number of files finished so far: three files report 0, 1 and 2 here, and 3
        // after the loop, where the result is ignored.
        if (progress && !progress(i, static_cast<int>(files.size()))) {
            error = QStringLiteral("The upload was cancelled.");
            return false;
        }
        const QString remote = JoinRemote({base, files[i]});
        // "www/img/a.png" splits into "www/img" and "a.png"; a file directly in the login folder
        // gives an empty folder.
        const QString folder = remote.section(QLatin1Char('/'), 0, -2);
        const QString name = remote.section(QLatin1Char('/'), -1);
        const QByteArray url = (origin + EncodeRemotePath(root + remote) + QStringLiteral(".part")).toUtf8();

        QFile file(QDir(siteFolder).filePath(files[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("The file %1 could not be read.").arg(files[i]);
            return false;
        }
        // The commands after the transfer run in the file's folder (FTP) or take full
        // paths (SFTP); their names are the server's plain names, not URL-encoded.
        SlistPtr after;
        QByteArrayList commands;
        if (sftp) {
            // The removal comes first because an SFTP rename may fail when the target exists.
            // libcurl runs these commands only after a successful transfer, so a broken upload
            // leaves the old file alone.
            const QString full = JoinRemote({folder, name});
            // "*" : a missing old file is no error.
            commands << ("*rm " + QuoteSftpPath(full));
            commands << ("rename " + QuoteSftpPath(full + QStringLiteral(".part")) + " " +
                         QuoteSftpPath(full));
        } else {
            // RNTO must directly follow RNFR, which names the file it applies to.
            commands << ("RNFR " + name.toUtf8() + ".part");
            commands << ("RNTO " + name.toUtf8());
        }
        curl_slist* list = nullptr;
        for (const QByteArray& command : commands)
            list = curl_slist_append(list, command.constData());
        // curl_slist_append copied the strings, but the handle keeps only a pointer to the list,
        // so this owner has to outlive the transfer.
        after.reset(list);

        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_READDATA, &file);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
        curl_easy_setopt(c, CURLOPT_POSTQUOTE, after.get());
        // Clears the text of an earlier file, so the fallback to curl_easy_strerror below works
        // when libcurl leaves the buffer empty.
        errorBuffer[0] = '\0';
        const CURLcode code = curl_easy_perform(c);
        // The list is freed at the end of this pass, so the handle must not keep its address.
        curl_easy_setopt(c, CURLOPT_POSTQUOTE, nullptr);
        long made = 0;
        if (connections && curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &made) == CURLE_OK)
            *connections += static_cast<int>(made);
        // Tested before the general error, since a refused key is also a failed transfer and would
        // otherwise lose its fingerprint and the line to accept.
        if (code != CURLE_OK && keyContext.check.status != SHostKeyCheck::Status::None) {
            error = HostKeyMessage(settings.host, keyContext.check);
            if (hostKey)
                *hostKey = keyContext.check;
            return false;
        }
        if (code != CURLE_OK) {
            const QString detail = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
            error = QStringLiteral("%1 could not be sent: %2").arg(files[i], detail);
            return false;
        }
    }
    if (progress)
        progress(static_cast<int>(files.size()), static_cast<int>(files.size()));
    return true;
}

} // namespace upload
