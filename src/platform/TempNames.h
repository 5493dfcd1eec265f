// The names of the temporary files that the program's atomic writes put beside their
// targets: TempPrefixFor(the target's file name) + six random letters or digits, then
// ".tmp" for single files (CAtomicFile and the folder copy) and nothing for the site
// file's commit. Every writer makes its name through TempPrefixFor. The name tests are
// header code, so that the upload library, which links nothing of the program, skips them
// by the same rule; the cleanups live in Paths.cpp.
#pragma once

#include <QFile>
#include <QString>

namespace paths {

// The most of the target's file name a temporary name keeps, in the file system's bytes:
// with the dot, the "-", the random letters and ".tmp" the name stays within the 255
// bytes a file name may have.
inline constexpr qsizetype kTempNameTargetBytes = 200;
// The suffix of a single file's temporary name.
inline constexpr char kAtomicTempSuffix[] = ".tmp";

// The start of every temporary name made for a target named `targetName`: "." + the name,
// cut between characters to at most kTempNameTargetBytes bytes, + "-".
inline QString TempPrefixFor(const QString& targetName)
{
    QString kept = targetName;
    while (QFile::encodeName(kept).size() > kTempNameTargetBytes) {
        kept.chop(1);
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
    }
    return QLatin1Char('.') + kept + QLatin1Char('-');
}

// Whether the name is a hidden temporary name made for the target name `target` (any
// target when it is empty), with or without the ".tmp" suffix as `withSuffix` says.
inline bool IsTempNameFor(const QString& name, const QString& target, bool withSuffix)
{
    const QLatin1String suffix(withSuffix ? kAtomicTempSuffix : "");
    constexpr int kRandom = 6;
    if (!name.startsWith(QLatin1Char('.')) || !name.endsWith(suffix))
        return false;
    const qsizetype randomStart = name.size() - suffix.size() - kRandom;
    // At least one character of the target's name between the dot and the "-".
    if (randomStart < 3 || name[randomStart - 1] != QLatin1Char('-'))
        return false;
    for (qsizetype i = randomStart; i < randomStart + kRandom; ++i) {
        const char16_t c = name[i].unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return target.isEmpty() || QStringView(name).left(randomStart) == TempPrefixFor(target);
}

// Whether the name is that of a single file's atomic write ("." NAME "-XXXXXX.tmp").
inline bool IsAtomicTempName(const QString& name)
{
    return IsTempNameFor(name, QString(), true);
}

// Removes the temporary files of atomic writes (IsAtomicTempName) that a killed run left
// in the folder (not in its subfolders; links are not removed): those no writer holds.
// Every writer holds its temporary file locked until it is renamed.
void RemoveStaleAtomicTemps(const QString& folder);
// Removes the temporary copies of a commit of `target` (IsTempNameFor without suffix)
// beside it that no commit holds.
void RemoveStaleCommitTemps(const QString& target);

} // namespace paths
