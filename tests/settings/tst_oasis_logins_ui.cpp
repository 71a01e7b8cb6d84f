#include <QTest>
class TestPlaceholder : public QObject {
    Q_OBJECT
};
QTEST_MAIN(TestPlaceholder)
#include "tst_oasis_logins_ui.moc"
