#pragma once

// main() of a test with the embedded browser: headless, without the browser's
// sandbox (tests may run as root) and without the GPU.

#include <QApplication>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace korvalo::test {

// Before the application object: the browser headless, without its sandbox and the GPU.
inline void prepareBrowser() {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Runs script in the browser's page and gives its result ("<no answer>" when none
// comes within 5 s).
inline QVariant evalInPage(QWebEngineView* browser, const QString& script) {
    QVariant out;
    bool done = false;
    browser->page()->runJavaScript(script, [&](const QVariant& v) {
        out = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        return QStringLiteral("<no answer>");
    return out;
}

} // namespace korvalo::test

#define KORVALO_PORTAL_TEST_MAIN(TestClass)                                                                  \
    int main(int argc, char** argv) {                                                                        \
        korvalo::test::prepareBrowser();                                                                     \
        QApplication app(argc, argv);                                                                        \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
