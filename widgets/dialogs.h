#pragma once

#include <QString>

#include <functional>

class QDialog;
class QDialogButtonBox;
class QWidget;

namespace korvalo {

// The one way the console asks the user something modally and the one way it ends.
// Each handler can be replaced (tests answer the boxes and prompts themselves and
// watch the program end without their own process ending); an empty handler puts
// the default back.
class Dialogs {
public:
    // Information and Error boxes have one button "OK"; a Question has "Ja" and "Nein".
    enum class Kind { Information, Question, Error };
    // The picture of the box; a question may show the error picture.
    enum class Icon { Information, Question, Error };

    // The button Enter presses in a question. "Nein" for every question whose "Ja"
    // deletes or overwrites what is stored or typed.
    enum class Default { Yes, No };

    struct Message {
        Kind kind;
        Icon icon;
        QString title;
        QString text;
        Default defaultButton = Default::Yes;
    };

    // Shows a message box; for a question returns true for "Ja".
    using MessageHandler = std::function<bool(const Message& message)>;
    // Runs dialog modally and returns its result code.
    using ModalHandler = std::function<int(QDialog& dialog)>;
    // Ends the program with the exit code.
    using ExitHandler = std::function<void(int code)>;

    // Message boxes with the console's titles ("Hinweis", "Fehler", "Frage").
    static void information(QWidget* parent, const QString& title, const QString& text);
    static void error(QWidget* parent, const QString& title, const QString& text);
    static bool question(QWidget* parent, const QString& title, const QString& text,
                         Icon icon = Icon::Question, Default defaultButton = Default::Yes);
    // A question whose "Ja" deletes or overwrites: "Nein" is the default button.
    static bool destructiveQuestion(QWidget* parent, const QString& title, const QString& text);
    // "Ungespeicherte Eingaben verwerfen?" before typed input would be dropped; true: drop it.
    static bool discardInput(QWidget* parent);

    // Names the standard buttons of a dialog's button box in German ("OK",
    // "Abbrechen", "Ja", "Nein", "Speichern", "Schließen"), whatever translation is loaded.
    static void nameButtons(QDialogButtonBox& box);

    // Runs dialog modally (QDialog::exec unless replaced).
    static int runModal(QDialog& dialog);

    // Ends the console at once: hides every window and leaves every event loop.
    // Callers return right after it; programEnding() stays true from then on.
    static void endProgram(int code = 0);
    static bool programEnding();
    static int exitCode();

    static void setMessageHandler(MessageHandler handler);
    static void setModalHandler(ModalHandler handler);
    static void setExitHandler(ExitHandler handler);
    // All defaults back, and the program counts as running again.
    static void reset();
};

} // namespace korvalo
