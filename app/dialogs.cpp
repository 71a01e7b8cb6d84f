/*
 * Sends every message box, modal run and program end through optional handlers held in one static
 * State; a handler that is set replaces the Qt default. endProgram records the exit code and sets
 * the ending flag only on its first call. programEnding() and exitCode() let main() and event
 * handlers see that the end has begun and which code to return. reset() clears the handlers and
 * the ending state together.
 */
#include "app/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace korvalo {

namespace {

struct State {
    Dialogs::MessageHandler message;
    Dialogs::ModalHandler modal;
    Dialogs::ExitHandler exit;
    bool ending = false;
    int exitCode = 0;
};

State& state() {
    // The function-local static is created on first use, so handlers can be set before any other
    // call.
    static State s;
    return s;
}

bool showMessage(QWidget* parent, Dialogs::Kind kind, const QString& title, const QString& text) {
    if (state().message)
        return state().message(kind, title, text);
    switch (kind) {
    case Dialogs::Kind::Information:
        QMessageBox::information(parent, title, text);
        return true;
    case Dialogs::Kind::Error:
        QMessageBox::critical(parent, title, text);
        return true;
    case Dialogs::Kind::Question:
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }
    // Reached only for a Kind value outside the three handled ones, which counts as No.
    return false;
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
    showMessage(parent, Kind::Information, title, text);
}

void Dialogs::error(QWidget* parent, const QString& title, const QString& text) {
    showMessage(parent, Kind::Error, title, text);
}

bool Dialogs::question(QWidget* parent, const QString& title, const QString& text) {
    return showMessage(parent, Kind::Question, title, text);
}

int Dialogs::runModal(QDialog& dialog) {
    if (state().modal)
        return state().modal(dialog);
    return dialog.exec();
}

void Dialogs::endProgram(int code) {
    State& s = state();
    // Only the first call counts: a later call, even with another code, neither changes exitCode()
    // nor runs the exit handler again.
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
    state() = State{};
}

} // namespace korvalo
