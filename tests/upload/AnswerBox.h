// Answers the message boxes that the code under test opens next, in turn: each text is
// recorded and the given button pressed from inside the box's own loop.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

inline void AnswerBoxesWith(std::vector<QMessageBox::StandardButton> buttons,
                            std::function<void(const QString&)> record)
{
    auto* timer = new QTimer(qApp); // owned by the application; deletes itself when done
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout,
                     [timer, buttons = std::move(buttons), record = std::move(record), ticks = 0]() mutable {
                         // Gives up after a while on a box that never comes.
                         if (buttons.empty() || ++ticks > 3000) {
                             timer->stop();
                             timer->deleteLater();
                             return;
                         }
                         for (QWidget* w : QApplication::topLevelWidgets())
                             if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                                 record(box->text());
                                 const QMessageBox::StandardButton button = buttons.front();
                                 buttons.erase(buttons.begin());
                                 box->button(button)->click();
                                 return;
                             }
                     });
    timer->start();
}

inline void AnswerBoxes(std::vector<QMessageBox::StandardButton> buttons, QStringList* texts)
{
    AnswerBoxesWith(std::move(buttons), [texts](const QString& text) { texts->append(text); });
}

inline void AnswerNextBox(QMessageBox::StandardButton button, QString* text)
{
    AnswerBoxesWith({button}, [text](const QString& said) { *text = said; });
}
