/*
 * Routes every modal message box, modal dialog run and program end through replaceable handlers
 * held in one process-wide State. With no handler set, showMessage builds a QMessageBox with
 * German button labels, runModal calls exec, and defaultExit hides the top-level windows and
 * quits. information, error, question and their variants all go through showMessage, which itself
 * uses runModal, so a modal handler also sees the default boxes. endProgram records the first exit
 * code and marks the program as ending; reset restores the defaults and clears that mark.
 */
#include "widgets/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

namespace korvalo {

namespace {

// Each handler is an empty std::function until it is set, and an empty one selects the default
// path.
struct State {
    Dialogs::MessageHandler message;
    Dialogs::ModalHandler modal;
    Dialogs::ExitHandler exit;
    bool ending = false;
    int exitCode = 0;
};

State& state() {
    static State s;
    return s;
}

// A set message handler replaces the whole box, and its return value is passed on as the answer,
// for every kind of message.
bool showMessage(QWidget* parent, const Dialogs::Message& message) {
    if (state().message)
        return state().message(message);
    QMessageBox box(parent);
    box.setWindowTitle(message.title);
    box.setText(message.text);
    switch (message.icon) {
    case Dialogs::Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Dialogs::Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Dialogs::Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    // The buttons are named here, so they speak German whatever translation is loaded.
    if (message.kind == Dialogs::Kind::Question) {
        QPushButton* yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
        box.setDefaultButton(message.defaultButton == Dialogs::Default::No ? no : yes);
        // Esc or closing the box counts as "Nein".
        box.setEscapeButton(no);
        Dialogs::runModal(box);
        return box.clickedButton() == yes;
    }
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    Dialogs::runModal(box);
    // Boxes that are not questions always report true.
    return true;
}

void defaultExit(int code) {
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    // Leaves every running event loop, the nested one of a modal prompt included;
    // when none runs yet, main() sees programEnding() and does not start one.
    QCoreApplication::exit(code);
}

} // namespace

void Dialogs::information(QWidget* parent, const QString& title, const QString& text) {
    showMessage(parent, {Kind::Information, Icon::Information, title, text, Default::Yes});
}

void Dialogs::error(QWidget* parent, const QString& title, const QString& text) {
    showMessage(parent, {Kind::Error, Icon::Error, title, text, Default::Yes});
}

bool Dialogs::question(QWidget* parent, const QString& title, const QString& text, Icon icon,
                       Default defaultButton) {
    return showMessage(parent, {Kind::Question, icon, title, text, defaultButton});
}

bool Dialogs::destructiveQuestion(QWidget* parent, const QString& title, const QString& text) {
    return question(parent, title, text, Icon::Question, Default::No);
}

bool Dialogs::discardInput(QWidget* parent) {
    return destructiveQuestion(parent, QStringLiteral("Frage"),
                               QStringLiteral("Ungespeicherte Eingaben verwerfen?"));
}

// Buttons the box does not contain are skipped.
void Dialogs::nameButtons(QDialogButtonBox& box) {
    static const std::pair<QDialogButtonBox::StandardButton, const char16_t*> names[] = {
        {QDialogButtonBox::Ok, u"OK"},          {QDialogButtonBox::Cancel, u"Abbrechen"},
        {QDialogButtonBox::Yes, u"Ja"},         {QDialogButtonBox::No, u"Nein"},
        {QDialogButtonBox::Save, u"Speichern"}, {QDialogButtonBox::Close, u"Schließen"}};
    for (const auto& [which, name] : names) {
        if (QPushButton* button = box.button(which))
            button->setText(QString::fromUtf16(name));
    }
}

int Dialogs::runModal(QDialog& dialog) {
    if (state().modal)
        return state().modal(dialog);
    return dialog.exec();
}

void Dialogs::endProgram(int code) {
    State& s = state();
    // Only the first call acts: a later endProgram neither changes the exit code nor calls a
    // handler again.
    if (s.ending)
        return;
    s.ending = true;
    s.exitCode = code;
    if (s.exit)
        s.exit(code);
    else
        defaultExit(code);
}

bool Dialogs::programEnding() {
    return state().ending;
}

int Dialogs::exitCode() {
    return state().exitCode;
}

void Dialogs::setMessageHandler(MessageHandler handler) {
    state().message = std::move(handler);
}

void Dialogs::setModalHandler(ModalHandler handler) {
    state().modal = std::move(handler);
}

void Dialogs::setExitHandler(ExitHandler handler) {
    state().exit = std::move(handler);
}

void Dialogs::reset() {
    // Replaces every field at once: all handlers become empty, ending goes back to false and
    // exitCode to 0.
    state() = State{};
}

} // namespace korvalo
