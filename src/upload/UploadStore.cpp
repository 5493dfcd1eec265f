// libsecret's headers use "signals" as a name; they come before Qt's, which define it.
#include <libsecret/secret.h>

#include "upload/UploadStore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace upload {

namespace {

// Used under both the config and the data folder; changing it makes existing profiles and kept
// host keys unreachable.
const QString kSubfolder = QStringLiteral("HalvardMedia/Lattica 2.0");
const QString kSection = QStringLiteral("Upload");

QString UserFile(QStandardPaths::StandardLocation location, const QString& name)
{
    return QStandardPaths::writableLocation(location) + QLatin1Char('/') + kSubfolder + QLatin1Char('/') +
           name;
}

// A missing key gives an empty string, and a value without the prefix is taken as it stands. Only
// one prefix is removed, so a text that itself begins with "sz:" survives saving and loading.
QString ReadText(const QSettings& s, const QString& key)
{
    const QString value = s.value(key).toString();
    return value.startsWith(QLatin1String("sz:")) ? value.mid(3) : value;
}

// Reads what Number writes: "dword:00000016" is hexadecimal and gives 22. A missing prefix, a bad
// digit or a value beyond 32 bits gives the fallback.
int ReadNumber(const QSettings& s, const QString& key, int fallback)
{
    const QString value = s.value(key).toString();
    if (!value.startsWith(QLatin1String("dword:")))
        return fallback;
    bool ok = false;
    const uint number = value.mid(6).toUInt(&ok, 16);
    return ok ? static_cast<int>(number) : fallback;
}

QString Text(const QString& value)
{
    return QStringLiteral("sz:") + value;
}

// Eight hexadecimal digits, padded with zeros: 2222 becomes "dword:000008ae". The cast to uint
// writes -1 as "ffffffff", which ReadNumber turns back into -1.
QString Number(int value)
{
    return QStringLiteral("dword:%1").arg(static_cast<uint>(value), 8, 16, QLatin1Char('0'));
}

// These names are stored in the profile and are also part of the keyring's lookup key. Renaming
// one would make LoadUploadSettings fall back to FTPS and leave remembered passwords unfound.
const char* ProtocolName(Protocol protocol)
{
    switch (protocol) {
    case Protocol::Sftp:
        return "sftp";
    case Protocol::Ftp:
        return "ftp";
    case Protocol::Ftps:
        break;
    }
    return "ftps";
}

// The names and types here must agree with the name and value pairs passed in the calls below,
// which the compiler cannot check: a string attribute takes a char pointer, the port an int. The
// entry with the null name ends the list.
const SecretSchema* LoginSchema()
{
    static const SecretSchema schema = {"org.halvardmedia.Lattica.UploadLogin",
                                        SECRET_SCHEMA_NONE,
                                        {{"protocol", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"host", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"port", SECRET_SCHEMA_ATTRIBUTE_INTEGER},
                                         {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// unique_ptr skips the deleter for a null pointer, so a call that set no error needs no test.
struct ErrorDeleter {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

// The attributes of a login, kept alive for one libsecret call.
struct SLoginAttributes {
    // The host is trimmed and lowercased so that " MyHost " and "myhost" find the same password;
    // the user name stays exact. The port is taken as set: a password stored under port 0 is not
    // found under 21, though both may mean the same server.
    explicit SLoginAttributes(const SUploadSettings& s)
        : host(s.host.trimmed().toLower().toUtf8()), user(s.user.toUtf8()),
          protocol(ProtocolName(s.protocol)), port(s.port)
    {
    }
    // The calls below pass constData() of these arrays, so the object has to live until the call
    // returns.
    QByteArray host;
    QByteArray user;
    const char* protocol;
    int port;
};

} // namespace

QString UploadProfileFile()
{
    return UserFile(QStandardPaths::GenericConfigLocation, QStringLiteral("profile.ini"));
}

QString UploadKnownHostsFile()
{
    return UserFile(QStandardPaths::GenericDataLocation, QStringLiteral("known_hosts"));
}

// A missing profile is no error: it gives FTPS, port 0 and empty texts. The password, placement,
// CA file and known-hosts file are not read and keep their defaults, so the caller has to fill
// them in.
SUploadSettings LoadUploadSettings()
{
    SUploadSettings result;
    QSettings s(UploadProfileFile(), QSettings::IniFormat);
    s.beginGroup(kSection);
    const QString protocol = ReadText(s, QStringLiteral("Protocol"));
    // "ftps", an empty value and an unknown name leave the default, FTPS, so a damaged entry does
    // not lead to plain FTP.
    if (protocol == QLatin1String("sftp"))
        result.protocol = Protocol::Sftp;
    else if (protocol == QLatin1String("ftp"))
        result.protocol = Protocol::Ftp;
    result.host = ReadText(s, QStringLiteral("Server"));
    // Keeps a damaged entry within the port range: "dword:00015f90" is 90000 and becomes 65535. A
    // missing one gives 0, the protocol's own port.
    result.port = qBound(0, ReadNumber(s, QStringLiteral("Port"), 0), 65535);
    result.user = ReadText(s, QStringLiteral("User"));
    result.remoteFolder = ReadText(s, QStringLiteral("Folder"));
    result.privateKeyFile = ReadText(s, QStringLiteral("KeyFile"));
    return result;
}

// The password is left out on purpose of this file; RememberPassword is the way to keep it.
bool SaveUploadSettings(const SUploadSettings& settings)
{
    QDir().mkpath(QFileInfo(UploadProfileFile()).absolutePath());
    QSettings s(UploadProfileFile(), QSettings::IniFormat);
    s.beginGroup(kSection);
    s.setValue(QStringLiteral("Protocol"), Text(QString::fromLatin1(ProtocolName(settings.protocol))));
    s.setValue(QStringLiteral("Server"), Text(settings.host));
    s.setValue(QStringLiteral("Port"), Number(settings.port));
    s.setValue(QStringLiteral("User"), Text(settings.user));
    s.setValue(QStringLiteral("Folder"), Text(settings.remoteFolder));
    s.setValue(QStringLiteral("KeyFile"), Text(settings.privateKeyFile));
    s.endGroup();
    // QSettings delays its writing, so status() can report a failed write only after this.
    s.sync();
    return s.status() == QSettings::NoError;
}

// Opening a session makes the call reach the service itself. The call blocks until it is answered,
// and the reason for a failure is dropped.
bool SecretServiceAvailable()
{
    GError* raw = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
    const ErrorPtr error(raw);
    if (!service)
        return false;
    g_object_unref(service);
    return true;
}

// nullopt stands for both "nothing stored" and a failed lookup, which the caller cannot tell
// apart. A stored empty password comes back as an empty string instead.
std::optional<QString> LookUpPassword(const SUploadSettings& settings)
{
    const SLoginAttributes a(settings);
    GError* raw = nullptr;
    gchar* password =
        secret_password_lookup_sync(LoginSchema(), nullptr, &raw, "protocol", a.protocol, "host",
                                    a.host.constData(), "port", a.port, "user", a.user.constData(), nullptr);
    const ErrorPtr error(raw);
    if (!password)
        return std::nullopt;
    QString text = QString::fromUtf8(password);
    // The result belongs to the caller and must go back through libsecret's own function, after
    // the copy above is made.
    secret_password_free(password);
    return text;
}

// Storing again with the same protocol, host, port and user replaces the earlier password. The
// error text is set only on failure.
bool RememberPassword(const SUploadSettings& settings, QString& error)
{
    const SLoginAttributes a(settings);
    const QByteArray label =
        QStringLiteral("Lattica 2.0 upload: %1@%2").arg(settings.user, settings.host).toUtf8();
    const QByteArray password = settings.password.toUtf8();
    GError* raw = nullptr;
    const gboolean stored =
        secret_password_store_sync(LoginSchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                   password.constData(), nullptr, &raw, "protocol", a.protocol, "host",
                                   a.host.constData(), "port", a.port, "user", a.user.constData(), nullptr);
    // Takes ownership but leaves raw usable: the message is read below while this object still
    // holds it.
    const ErrorPtr owned(raw);
    if (!stored) {
        error = QStringLiteral("The password could not be remembered: %1")
                    .arg(raw ? QString::fromUtf8(raw->message) : QStringLiteral("the keyring refused it."));
        return false;
    }
    return true;
}

// Clears by the same attributes the password was stored under, so after an edit it needs the old
// settings. Failures are not reported to the caller.
void ForgetPassword(const SUploadSettings& settings)
{
    const SLoginAttributes a(settings);
    GError* raw = nullptr;
    secret_password_clear_sync(LoginSchema(), nullptr, &raw, "protocol", a.protocol, "host",
                               a.host.constData(), "port", a.port, "user", a.user.constData(), nullptr);
    const ErrorPtr error(raw);
}

} // namespace upload
