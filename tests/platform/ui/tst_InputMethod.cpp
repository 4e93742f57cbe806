/*
 * Checks that FillImeList fills the combo box with exactly one empty entry and returns one, and
 * that ActivateImeByName fails for an empty name and for a named method.
 */
#include "platform/ui/InputMethod.h"

#include <QComboBox>
#include <QTest>

class TestInputMethod : public QObject {
    Q_OBJECT
private slots:
    void inputMethods()
    {
        QComboBox list;
        QCOMPARE(FillImeList(&list), 1);
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.itemText(0), QString());
        QVERIFY(!ActivateImeByName(QString()));
        QVERIFY(!ActivateImeByName("CHEWING"));
    }
};

QTEST_MAIN(TestInputMethod)
#include "tst_InputMethod.moc"
