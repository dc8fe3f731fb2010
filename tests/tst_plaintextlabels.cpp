// Labels that show what a device, a file or the user named: a tag in such a
// name is shown as it is, never rendered (a picture of the PC, a hidden rest).
#include "deviceops/oculusDialog.h"
#include "deviceops/sleepDialog.h"
#include "kodi/backupDialog.h"
#include "kodi/editordialog.h"
#include "mainwindow/mainwindow.h"

#include "testenv.h"

#include <QLabel>
#include <QTest>

#include <memory>

// Data-driven test: the _data slot lists one row per label, and the test slot runs once per row,
// building a fresh widget each time.
class TstPlainTextLabels : public QObject
{
    Q_OBJECT

private slots:
    void labelsOfOutsideTextArePlain_data();
    void labelsOfOutsideTextArePlain();
};

// Each row pairs a widget class, given as text that the test maps to a constructor, with the
// objectName of one of its QLabels; the row name says what outside text that label shows.
void TstPlainTextLabels::labelsOfOutsideTextArePlain_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("label");
    QTest::newRow("timers: the record's description") << "sleepDialog" << "deviceLabel";
    QTest::newRow("Quest: the headset's battery report") << "oculusDialog" << "battery1Label";
    QTest::newRow("editor: the device file's path") << "editorDialog" << "editorfilename";
    QTest::newRow("backup: the thumbnails' device folder") << "backupDialog" << "backup_label2";
    QTest::newRow("status bar: the long job's name") << "MainWindow" << "jobLabel";
}

void TstPlainTextLabels::labelsOfOutsideTextArePlain()
{
    QFETCH(QString, owner);
    QFETCH(QString, label);
    TestEnv env;
    std::unique_ptr<QWidget> made;
    // Every owner that matches none of the four dialog names falls through to MainWindow, so a
    // misspelled owner in a row builds the main window.
    if (owner == QLatin1String("sleepDialog"))
        made = std::make_unique<sleepDialog>();
    else if (owner == QLatin1String("oculusDialog"))
        made = std::make_unique<oculusDialog>();
    else if (owner == QLatin1String("editorDialog"))
        made = std::make_unique<editorDialog>();
    else if (owner == QLatin1String("backupDialog"))
        made = std::make_unique<backupDialog>();
    else
        made = std::make_unique<MainWindow>();
    // The main window's label is taken from its jobLabel member, so the label column is not used
    // for that row; for the dialogs the label is looked up by objectName among all descendants.
    QLabel *shown = owner == QLatin1String("MainWindow") ? static_cast<MainWindow *>(made.get())->jobLabel
                                                         : made->findChild<QLabel *>(label);
    QVERIFY(shown);
    // The text mixes a bold tag, an image tag and an unclosed comment, but only textFormat() is
    // checked afterwards: the label must be in Qt::PlainText, not the default Qt::AutoText, which
    // would have taken this text as markup.
    shown->setText(QStringLiteral("<b>bold<img src=x.png width=90><!--"));
    QCOMPARE(shown->textFormat(), Qt::PlainText);
}


QTEST_MAIN(TstPlainTextLabels)
#include "tst_plaintextlabels.moc"
