// The dialogs of text creation: the Open dialog for text files and the Graphical
// Alphabet message.
#pragma once

#include "editor/TextCreation.h"

class QWidget;

class CTextCreationDialogs : public ITextCreationDialogs {
  public:
    explicit CTextCreationDialogs(QWidget* parent) : m_pParent(parent) {}
    QStringList ChooseTextFiles(const QString& filter, bool several) override;
    bool AskGraphicalAlphabetMessage(QString& message) override;

  private:
    QWidget* m_pParent; // not owned
};
