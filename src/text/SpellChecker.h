// Spell checking of text objects.
//
// CSpellChecker: an English dictionary (Hunspell's .aff and .dic) and the user's own
// words. Words are handed to the dictionary in its own encoding; a word the encoding
// cannot hold is not in the dictionary. The user dictionary is a UTF-8 word list, one
// word a line ("lex/userdic.dic" in the user's data folder); Add rewrites it whole and
// atomically. Nothing is written into the program folder.
//
// CSpellSession: one run of the check over a list of text objects. It walks each text
// word by word (Unicode word boundaries) and stops at a word the dictionaries do not know
// or at a word that repeats the one before it. Ignore All and Change All last for the
// run: a word changed everywhere comes back as an automatic change, made without
// stopping. Replacements go into the object's engine, which moves the text's links by
// its change report; before the first replacement in an object the session calls the
// caller's hook once, so that the change can be recorded as one undo step.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CTextObject;
class Hunspell;

class CSpellChecker {
  public:
    // The dictionary's files; userDictionary is the user's word list (read when it
    // exists, made by Add).
    CSpellChecker(const QString& affPath, const QString& dicPath, const QString& userDictionary);
    ~CSpellChecker();
    CSpellChecker(const CSpellChecker&) = delete;
    CSpellChecker& operator=(const CSpellChecker&) = delete;

    // The English dictionary of the system and the user's word list in the user's data
    // folder; null when the dictionary is not installed.
    static std::unique_ptr<CSpellChecker> CreateDefault();
    // Where the user dictionary lives.
    static QString DefaultUserDictionary();

    bool IsOpen() const { return m_engine != nullptr; }
    // Known to the dictionary or the user's words.
    bool Check(const QString& word) const;
    // At most max suggestions, best first.
    QStringList Suggest(const QString& word, int max = 16) const;
    // Adds the word to the user dictionary and rewrites its file; false when the file
    // cannot be written (the word is still known for this run).
    bool AddToUserDictionary(const QString& word);
    const QStringList& UserWords() const { return m_userWords; }

  private:
    // The word in the dictionary's encoding; false when it cannot be held.
    bool Encode(const QString& word, std::string& out) const;
    QString Decode(const std::string& bytes) const;

    std::unique_ptr<Hunspell> m_engine;
    bool m_bUtf8 = true;
    QString m_strUserDictionary;
    QStringList m_userWords;
    std::set<QString> m_userSet;
};

class CSpellSession {
  public:
    // What the walk stopped at.
    enum class Kind { Misspelled, Doubled };
    struct Stop {
        CTextObject* object = nullptr;
        int position = 0;
        int length = 0;
        QString word;
        Kind kind = Kind::Misspelled;
        QStringList suggestions;
    };
    // Called once per object before its first replacement.
    using BeforeChange = std::function<void(CTextObject&)>;

    CSpellSession(CSpellChecker& checker, std::vector<CTextObject*> objects, BeforeChange beforeChange = {});

    // Goes to the next stop, making automatic changes on the way; false at the end.
    bool Next();
    const Stop& Current() const { return m_stop; }
    bool AtEnd() const { return m_bFinished; }

    // The user's answers to the current stop; each goes on to the next stop.
    bool Ignore();
    bool IgnoreAll();
    bool Change(const QString& replacement);
    bool ChangeAll(const QString& replacement);
    bool DeleteWord();
    bool Add();

    int ObjectsChecked() const { return m_nObjectsChecked; }
    int ErrorsDetected() const { return m_nErrors; }
    int WordsChanged() const { return m_nChanged; }

  private:
    // Replaces [position, position + length) of the current object's text.
    void Replace(int position, int length, const QString& text);
    bool OpenNextObject();

    CSpellChecker& m_checker;
    std::vector<CTextObject*> m_objects;
    BeforeChange m_beforeChange;
    std::size_t m_nextObject = 0;
    CTextObject* m_pCurrent = nullptr;
    bool m_bChangedCurrent = false;
    // Where the walk goes on in the current text, and the word before it.
    QString m_text;
    QTextBoundaryFinder m_finder;
    int m_nCursor = 0;
    QString m_strPreviousWord;
    int m_nPreviousEnd = -1;
    Stop m_stop;
    bool m_bFinished = false;
    std::set<QString> m_ignoreAll;
    std::map<QString, QString> m_changeAll;
    int m_nObjectsChecked = 0;
    int m_nErrors = 0;
    int m_nChanged = 0;
};
