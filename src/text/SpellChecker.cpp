/*
 * Checks words against a Hunspell dictionary plus the user's own list, and walks text objects to
 * find misspelled or repeated words. The session opens one object at a time, copies its text and
 * moves a word boundary finder over the copy, asking the checker about each word. Next returns at
 * a stop and keeps the cursor behind that word; the caller then gives one answer, which applies
 * its effect and calls Next again. An edit goes to the object's engine, after which the copy and
 * the finder are renewed, so that positions fit the changed text.
 */
#include "text/SpellChecker.h"

#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBoundaryFinder>
#include <hunspell.hxx>

namespace {

constexpr const char* kSystemDictionaryFolder = "/usr/share/hunspell";
constexpr const char* kUserDictionaryName = "lex/userdic.dic";

bool HasLetter(QStringView word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
}

// Only blanks between two words: a repeated word across a line or a comma is no mistake.
bool OnlyBlanks(QStringView between)
{
    return !between.isEmpty() &&
           std::all_of(between.begin(), between.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSpellChecker

CSpellChecker::CSpellChecker(const QString& affPath, const QString& dicPath, const QString& userDictionary)
    : m_strUserDictionary(userDictionary)
{
    // Leaves the engine null, which IsOpen reports; the user's list is not read in that case.
    if (!QFileInfo::exists(affPath) || !QFileInfo::exists(dicPath))
        return;
    m_engine = std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(),
                                          QFile::encodeName(dicPath).constData());
    const QString encoding = QString::fromStdString(m_engine->get_dict_encoding()).toUpper();
    // Must be settled before the user's words are read, because Encode depends on it.
    m_bUtf8 = encoding == u"UTF-8" || encoding == u"UTF8";
    QFile words(userDictionary);
    if (!userDictionary.isEmpty() && words.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(words.readAll());
        for (const QString& line : text.split(u'\n')) {
            // Trimming also removes the carriage return of a file with Windows line ends.
            const QString word = line.trimmed();
            if (word.isEmpty() || m_userSet.contains(word))
                continue;
            // The word is kept even if the dictionary's encoding cannot hold it; Check finds it in
            // the set without the engine.
            m_userSet.insert(word);
            m_userWords.append(word);
            std::string encoded;
            if (Encode(word, encoded))
                m_engine->add(encoded);
        }
    }
}

// Defined here because the header only declares Hunspell, and destroying the unique_ptr needs the
// complete type.
CSpellChecker::~CSpellChecker() = default;

// Returns an empty path when there is no data folder; added words then last only as long as the
// checker.
QString CSpellChecker::DefaultUserDictionary()
{
    const QString data = paths::UserFolderPath(paths::UserFolder::Data);
    return data.isEmpty() ? QString() : data + u'/' + QLatin1String(kUserDictionaryName);
}

std::unique_ptr<CSpellChecker> CSpellChecker::CreateDefault()
{
    const QString base = QLatin1String(kSystemDictionaryFolder) + QStringLiteral("/en_US");
    auto checker = std::make_unique<CSpellChecker>(base + QStringLiteral(".aff"),
                                                   base + QStringLiteral(".dic"), DefaultUserDictionary());
    if (!checker->IsOpen())
        return nullptr;
    return checker;
}

bool CSpellChecker::Encode(const QString& word, std::string& out) const
{
    if (m_bUtf8) {
        out = word.toUtf8().toStdString();
        return true;
    }
    const QString name = QString::fromStdString(m_engine->get_dict_encoding());
    QStringEncoder encoder(name.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) {
        // An encoding Qt does not know: Latin-1 holds the common ISO8859-1 dictionaries.
        for (QChar c : word)
            if (c.unicode() > 0xFF)
                return false;
        // toLatin1 would put a substitute for characters above FF, so the loop above refuses such
        // words first.
        out = word.toLatin1().toStdString();
        return true;
    }
    const QByteArray bytes = encoder.encode(word);
    // A word that fails to convert is refused, so that a damaged form of it is not looked up or
    // added.
    if (encoder.hasError())
        return false;
    out = bytes.toStdString();
    return true;
}

QString CSpellChecker::Decode(const std::string& bytes) const
{
    if (m_bUtf8)
        return QString::fromStdString(bytes);
    const QString name = QString::fromStdString(m_engine->get_dict_encoding());
    QStringDecoder decoder(name.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return decoder.decode(QByteArray::fromStdString(bytes));
}

bool CSpellChecker::Check(const QString& word) const
{
    // The user's words match by exact case, and are asked first so that they also count when the
    // engine is absent or cannot encode them.
    if (m_userSet.contains(word))
        return true;
    if (!m_engine)
        return false;
    std::string encoded;
    // A word that cannot be encoded counts as unknown.
    return Encode(word, encoded) && m_engine->spell(encoded);
}

QStringList CSpellChecker::Suggest(const QString& word, int max) const
{
    QStringList out;
    std::string encoded;
    if (!m_engine || !Encode(word, encoded))
        return out;
    for (const std::string& s : m_engine->suggest(encoded)) {
        if (out.size() >= max)
            break;
        out.append(Decode(s));
    }
    return out;
}

bool CSpellChecker::AddToUserDictionary(const QString& word)
{
    if (word.isEmpty())
        return false;
    // A word already in the list is not added twice, but the file is still written below, so a
    // later call can save words that an earlier failed write left in memory only.
    if (!m_userSet.contains(word)) {
        m_userSet.insert(word);
        m_userWords.append(word);
        std::string encoded;
        if (m_engine && Encode(word, encoded))
            m_engine->add(encoded);
    }
    if (m_strUserDictionary.isEmpty())
        return false;
    try {
        // The list may never have been saved before, so its folder is made first.
        QDir().mkpath(QFileInfo(m_strUserDictionary).absolutePath());
        const QByteArray bytes = (m_userWords.join(u'\n') + u'\n').toUtf8();
        paths::CAtomicFile file(m_strUserDictionary);
        file.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        file.Commit();
    } catch (const CException&) {
        // The sets are not rolled back, so the word stays known although the file was not written.
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// CSpellSession

CSpellSession::CSpellSession(CSpellChecker& checker, std::vector<CTextObject*> objects,
                             BeforeChange beforeChange)
    : m_checker(checker), m_objects(std::move(objects)), m_beforeChange(std::move(beforeChange))
{
}

bool CSpellSession::OpenNextObject()
{
    while (m_nextObject < m_objects.size()) {
        // The index moves on before the object is tested, so one that is null or has no engine is
        // passed over once and not met again.
        CTextObject* object = m_objects[m_nextObject++];
        if (!object)
            continue;
        // Called for its side effect, with the answer dropped; the engine is looked for again
        // afterwards.
        if (object->HasStoredText() || !object->GetEditCtrl())
            object->IsTextEmpty(); // realises a stored text
        if (!object->GetEditCtrl())
            continue;
        m_pCurrent = object;
        m_bChangedCurrent = false;
        m_nCursor = 0;
        // -1 means there is no word before, so the last word of one object and the first of the
        // next do not count as a repeat.
        m_nPreviousEnd = -1;
        m_strPreviousWord.clear();
        m_text = object->GetEditCtrl()->GetText();
        m_finder = QTextBoundaryFinder(QTextBoundaryFinder::Word, m_text);
        ++m_nObjectsChecked;
        return true;
    }
    return false;
}

// The outer loop goes through objects and the inner one through words. A stop returns from within
// the inner loop with the object still open, so the next call resumes in it at m_nCursor.
bool CSpellSession::Next()
{
    while (!m_bFinished) {
        if (!m_pCurrent && !OpenNextObject()) {
            m_bFinished = true;
            // Clears the object in the stop, so a late Change or DeleteWord fails its test and
            // edits nothing.
            m_stop = Stop();
            return false;
        }
        // The text changes length with automatic changes.
        auto length = [this] { return static_cast<int>(m_text.size()); };
        m_finder.setPosition(std::min(m_nCursor, length()));
        while (m_finder.position() >= 0 && m_finder.position() < length()) {
            const int start = static_cast<int>(m_finder.position());
            // Read before toNextBoundary, which moves the finder to the word's end.
            const bool starts = m_finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem;
            const int end = static_cast<int>(m_finder.toNextBoundary());
            if (end < 0)
                break;
            if (!starts)
                continue;
            const QString word = m_text.mid(start, end - start);
            // Numbers and punctuation are passed over without becoming the previous word. In "the
            // 5 the" the text between the two words is then " 5 ", which is not only blanks, so no
            // repeat is reported.
            if (!HasLetter(word))
                continue;
            // Case is ignored: in "The the" the first word ends at 3, the second starts at 4 and a
            // blank lies between, so the second is a stop.
            const bool doubled = m_nPreviousEnd >= 0 && start > m_nPreviousEnd &&
                                 word.compare(m_strPreviousWord, Qt::CaseInsensitive) == 0 &&
                                 OnlyBlanks(QStringView(m_text).mid(m_nPreviousEnd, start - m_nPreviousEnd));
            // Stored before any return, so that after Ignore the walk goes on behind this word and
            // still compares the next one with it.
            m_strPreviousWord = word;
            m_nPreviousEnd = end;
            m_nCursor = end;
            // Tested before the dictionary and Ignore All, so a repeat is reported whether or not
            // the word itself is accepted.
            if (doubled) {
                m_stop = Stop{m_pCurrent, start, end - start, word, Kind::Doubled, {}};
                ++m_nErrors;
                return true;
            }
            if (m_checker.Check(word) || m_ignoreAll.contains(word))
                continue;
            // The key is the exact spelling, so "Teh" is not changed by an entry for "teh".
            if (const auto automatic = m_changeAll.find(word); automatic != m_changeAll.end()) {
                ++m_nErrors;
                const QString replacement = automatic->second;
                Replace(start, end - start, replacement);
                m_strPreviousWord = replacement;
                // The walk goes on behind the new text without checking it: "alot" at 10 replaced
                // by "a lot" puts the cursor at 15.
                m_nPreviousEnd = m_nCursor = start + static_cast<int>(replacement.size());
                // Replace has built a new finder, which must be moved from the start to the
                // cursor.
                m_finder.setPosition(m_nCursor);
                continue;
            }
            m_stop = Stop{m_pCurrent, start, end - start, word, Kind::Misspelled, m_checker.Suggest(word)};
            ++m_nErrors;
            return true;
        }
        // This text is used up; null makes the outer loop open the next object.
        m_pCurrent = nullptr;
    }
    return false;
}

// Needs an open object. The cursor and the previous word are left to the caller, who knows where
// the walk should go on.
void CSpellSession::Replace(int position, int length, const QString& text)
{
    CTextObject& object = *m_pCurrent;
    if (!m_bChangedCurrent) {
        // Set once per object and cleared by OpenNextObject, so the hook runs before the first
        // edit only, while the old text is still in place.
        m_bChangedCurrent = true;
        if (m_beforeChange)
            m_beforeChange(object);
    }
    CRichTextEngine& engine = *object.GetEditCtrl();
    // The engine reports the edit, and the text's links move with it.
    engine.SetSel(position, position + length);
    engine.ReplaceSel(text);
    ++m_nChanged;
    if (IObjectPage* page = object.GetPage())
        page->SetModifiedFlag(true);
    object.Invalidate();
    // Read back from the engine, so that the copy holds what the engine now has; the old finder
    // still covered the old text.
    m_text = engine.GetText();
    m_finder = QTextBoundaryFinder(QTextBoundaryFinder::Word, m_text);
}

bool CSpellSession::Ignore()
{
    return Next();
}

bool CSpellSession::IgnoreAll()
{
    // Silences the misspelling for this exact spelling; a repeat of the word still stops the walk.
    m_ignoreAll.insert(m_stop.word);
    return Next();
}

bool CSpellSession::Change(const QString& replacement)
{
    // After the walk has ended there is no current object, and Next then just returns false.
    if (!m_pCurrent || m_stop.object != m_pCurrent)
        return Next();
    Replace(m_stop.position, m_stop.length, replacement);
    // The replacement counts as the previous word, so the same word following it is reported as a
    // repeat.
    m_strPreviousWord = replacement;
    m_nPreviousEnd = m_nCursor = m_stop.position + static_cast<int>(replacement.size());
    return Next();
}

bool CSpellSession::ChangeAll(const QString& replacement)
{
    // Stored before Change, whose call to Next already applies it to later places. It is consulted
    // only for words the checker does not know and Ignore All does not cover.
    m_changeAll[m_stop.word] = replacement;
    return Change(replacement);
}

bool CSpellSession::DeleteWord()
{
    if (!m_pCurrent || m_stop.object != m_pCurrent)
        return Next();
    Replace(m_stop.position, m_stop.length, QString());
    // The walk resumes where the deleted word began. The previous end is dropped too, since it lay
    // behind the removed word and no longer fits the text.
    m_nCursor = m_stop.position;
    m_nPreviousEnd = -1;
    return Next();
}

bool CSpellSession::Add()
{
    // The result is not used: even if the file cannot be written, the word is known from here on
    // and the walk continues.
    m_checker.AddToUserDictionary(m_stop.word);
    return Next();
}
