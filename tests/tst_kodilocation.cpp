// Where Kodi's data lies: redirect file, fallbacks, package folders, storage
// volumes and the running check.
#include "core/logfile.h"
#include "kodi/location.h"
#include "tests/kodifixture.h"

using namespace kodifixture;

// Qt Test pairs each slot ending in _data with the slot of the same stem: the _data slot declares
// columns and adds named rows, and the paired slot runs once per row, fetching that row's values
// with QFETCH.
class TstKodiLocation : public QObject
{
    Q_OBJECT

private slots:
    void redirectValue_data();
    void redirectValue();
    void kodiDataPlace_data();
    void kodiDataPlace();
    void kodiDataChecks_data();
    void kodiDataChecks();
    void kodiPackageDirAddsSlashes_data();
    void kodiPackageDirAddsSlashes();
    void storageVolumeFilter_data();
    void storageVolumeFilter();
    void redirectWriteKeepsThePathOneWord();
    void redirectWriteSteps_data();
    void redirectWriteSteps();
    void redirectRemovalSteps_data();
    void redirectRemovalSteps();
    void restoreBase_data();
    void restoreBase();
    void redirectForThePackage_data();
    void redirectForThePackage();
    void kodiDataWalk_data();
    void kodiDataWalk();
    void runningCheck_data();
    void runningCheck();
};

// Each row pairs the text of a redirect file with the value expected from redirectValue and
// whether redirectValueUsable should accept it. In these rows the first xbmc.data line wins, its
// LF or CR LF end is dropped, other keys are skipped, and blanks inside or after the value are
// kept.
void TstKodiLocation::redirectValue_data()
{
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<QString>("value");  // null: no redirect
    // Only consulted for rows whose value is not null, since the test asks redirectValueUsable
    // only about a found value.
    QTest::addColumn<bool>("usable");

    const QString first = QStringLiteral("/storage/ABCD-1234/kodi_data/org.xbmc.kodi/files");
    const QString second = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files");
    QTest::newRow("one line") << "xbmc.data=" + first + "\n" << first << true;
    QTest::newRow("no line end") << "xbmc.data=" + first << first << true;
    QTest::newRow("CR LF") << "xbmc.data=" + first + "\r\n" << first << true;
    // Mended: the first line alone, not both run together.
    QTest::newRow("two lines") << "xbmc.data=" + first + "\nxbmc.data=" + second + "\n" << first << true;
    QTest::newRow("two lines, CR LF") << "xbmc.data=" + first + "\r\nxbmc.data=" + second + "\r\n" << first << true;
    QTest::newRow("trailing blank line") << "xbmc.data=" + first + "\n\n" << first << true;
    // The trailing blank survives in the expected value, so the value is not trimmed: "/storage/My
    // Disk/files " keeps its last space.
    QTest::newRow("blanks stay") << "xbmc.data=/storage/My Disk/files \n" << "/storage/My Disk/files " << true;
    QTest::newRow("another key first") << "kodi.home=/x\nxbmc.data=" + first + "\n" << first << true;
    // No xbmc.data line at all gives a null string, which the test tells apart from an empty one.
    QTest::newRow("no key") << QStringLiteral("kodi.home=/storage/X\r\n") << QString() << false;
    QTest::newRow("empty file") << QString() << QString() << false;
    // Old line ends (a carriage return alone) leave two lines in one.
    QTest::newRow("lines ended by CR alone") << "xbmc.data=" + first + "\rxbmc.data=" + second + "\r"
                                             << first + "\rxbmc.data=" + second << false;
    // QStringLiteral("") is empty but not null, so this row expects a found redirect whose value
    // is empty, as opposed to the null of the no-key rows.
    QTest::newRow("key without a value") << QStringLiteral("xbmc.data=\n") << QStringLiteral("") << true;
}

void TstKodiLocation::redirectValue()
{
    QFETCH(QString, fileText);
    QFETCH(QString, value);
    QFETCH(bool, usable);
    // The leading :: reaches the free function; unqualified, the name would find this slot of the
    // same name.
    const QString found = ::redirectValue(fileText);
    QCOMPARE(found, value);
    // QString's == treats null and empty as equal, so this second comparison is what separates "no
    // key" (null) from "key without a value" (empty).
    QCOMPARE(found.isNull(), value.isNull());
    if (!found.isNull())
        QCOMPARE(redirectValueUsable(found), usable);
}

namespace {
// Package names shared by the rows below; redirectForThePackage_data declares a local kodi of the
// same value that hides this one.
const QString kodi = QStringLiteral("org.xbmc.kodi");
// The second package used to show that data and redirects are matched to the exact package asked
// about.
const QString spmc = QStringLiteral("com.semperpax.spmc16");

// The device's answer to the folder check: each folder listed, or said missing.
QString probeAnswer(const QStringList &folders, const QList<int> &held)
{
    QString answer;
    for (int i = 0; i < folders.size(); ++i) {
        if (held.value(i) == 1)
            answer += folders.at(i) + QLatin1Char('\n');
        else if (held.value(i) == 0)
            answer += QStringLiteral("ls: ") + folders.at(i) + QStringLiteral(": No such file or directory\n");
    }
    return answer;
}
} // namespace

// Rows for decideKodiDataPlace, fed with the redirect's text and the folder-check answer. A
// redirect naming the package's own folder decides the place directly; without one, the folder
// check chooses: Android/data only, or neither, gives the internal folder; kodi_data only gives
// the kodi_data folder; both give InBoth. A check left unanswered gives NoAnswer.
void TstKodiLocation::kodiDataPlace_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<QString>("dataRoot");
    QTest::addColumn<bool>("answered");     // the redirect check
    QTest::addColumn<QString>("redirect");  // null: no file
    QTest::addColumn<int>("androidData");   // the folder check: 1 there, 0 missing, -1 no answer
    QTest::addColumn<int>("kodiData");
    QTest::addColumn<int>("state");         // KodiDataPlace::State
    QTest::addColumn<QString>("dataDir");
    QTest::addColumn<bool>("viaRedirect");
    QTest::addColumn<QString>("foreign");

    // The enum is stored as int, so rows can carry it in an int column and the test can compare it
    // with QCOMPARE.
    const int decided = int(KodiDataPlace::State::Decided);
    const int inBoth = int(KodiDataPlace::State::InBoth);
    const int noAnswer = int(KodiDataPlace::State::NoAnswer);
    // The fallback every no-redirect row with Android/data present or nothing present expects:
    // /sdcard plus Android/data, the package and the file path's ".kodi" tail.
    const QString internal = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi");
    const QString created = QStringLiteral("/sdcard/kodi_data/org.xbmc.kodi/files/.kodi");
    const QString card = QStringLiteral("xbmc.data=/storage/ABCD-1234/kodi_data/org.xbmc.kodi/files");
    // File path of the preset; the part after "files" (here "/.kodi") is appended to the chosen
    // files folder.
    const QString kodiPath = QStringLiteral("/files/.kodi");

    // When a followed redirect settles the place, the folder-check answers are -1 and nothing is
    // printed for them, so the probe text stays empty. The expected dataDir is the redirect path
    // plus "/.kodi".
    QTest::newRow("redirect to the package's folder on a card")
        << kodi << kodiPath << "/sdcard/" << true << card << -1 << -1 << decided
        << "/storage/ABCD-1234/kodi_data/org.xbmc.kodi/files/.kodi" << true << QString();
    QTest::newRow("redirect written by Create") << kodi << kodiPath << "/sdcard/" << true
                                                << "xbmc.data=/sdcard/kodi_data/org.xbmc.kodi/files" << -1 << -1
                                                << decided << created << true << QString();
    QTest::newRow("blank in the redirect path")
        << kodi << kodiPath << "/sdcard/" << true << "xbmc.data=/storage/My Disk/Android/data/org.xbmc.kodi/files"
        << -1 << -1 << decided << "/storage/My Disk/Android/data/org.xbmc.kodi/files/.kodi" << true << QString();
    // Only Android/data present: the internal folder is chosen, and viaRedirect is false because
    // no redirect file exists.
    QTest::newRow("fresh scoped box: Android/data only")
        << kodi << kodiPath << "/sdcard/" << true << QString() << 1 << 0 << decided << internal << false << QString();
    QTest::newRow("kodi_data only") << kodi << kodiPath << "/sdcard/" << true << QString() << 0 << 1 << decided
                                    << created << false << QString();
    // Data in both folders is not settled silently: the state is InBoth, dataDir is the internal
    // folder, and the test then checks that the problem text names both folders.
    QTest::newRow("upgraded box: data in both") << kodi << kodiPath << "/sdcard/" << true << QString() << 1 << 1
                                                << inBoth << internal << false << QString();
    QTest::newRow("no data yet: Kodi's own folder") << kodi << kodiPath << "/sdcard/" << true << QString() << 0 << 0
                                                    << decided << internal << false << QString();
    // If the redirect check got no answer, the folder answers do not rescue the result: the state
    // is NoAnswer even though Android/data is reported present.
    QTest::newRow("redirect check unanswered") << kodi << kodiPath << "/sdcard/" << false << QString() << 1 << 0
                                               << noAnswer << QString() << false << QString();
    QTest::newRow("folder check unanswered") << kodi << kodiPath << "/sdcard/" << true << QString() << 1 << -1
                                             << noAnswer << QString() << false << QString();
    QTest::newRow("SPMC preset") << spmc << "/files/.spmc" << "/sdcard/" << true << QString() << 1 << 0 << decided
                                 << "/sdcard/Android/data/com.semperpax.spmc16/files/.spmc" << false << QString();
    QTest::newRow("SPMC, redirect to its own folder")
        << spmc << "/files/.spmc" << "/sdcard/" << true
        << "xbmc.data=/storage/ABCD-1234/kodi_data/com.semperpax.spmc16/files" << -1 << -1 << decided
        << "/storage/ABCD-1234/kodi_data/com.semperpax.spmc16/files/.spmc" << true << QString();
    // A trailing slash in the redirect path is absorbed: the result has one slash before ".spmc",
    // not two.
    QTest::newRow("SPMC, its own folder with a trailing slash")
        << spmc << "/files/.spmc" << "/sdcard/" << true
        << "xbmc.data=/storage/ABCD-1234/kodi_data/com.semperpax.spmc16/files/" << 1 << 0 << decided
        << "/storage/ABCD-1234/kodi_data/com.semperpax.spmc16/files/.spmc" << true << QString();
    // The redirect names Kodi's folder while SPMC is asked about, so it is not followed:
    // foreignPackage names Kodi and the place falls back to SPMC's own internal folder from the
    // folder check.
    QTest::newRow("SPMC while Kodi's redirect names Kodi's card")
        << spmc << "/files/.spmc" << "/sdcard/" << true << card << 1 << 0 << decided
        << "/sdcard/Android/data/com.semperpax.spmc16/files/.spmc" << false << kodi;
    QTest::newRow("Kodi while the redirect names SPMC's folder")
        << kodi << kodiPath << "/sdcard/" << true << "xbmc.data=/sdcard/kodi_data/com.semperpax.spmc16/files" << 1
        << 0 << decided << internal << false << spmc;
    // A file path that starts with "kodi_data" does not steer the choice; the folder check still
    // picks Android/data here, giving the same internal folder as the plain preset.
    QTest::newRow("SS Override preset") << kodi << "kodi_data/files/.kodi" << "/sdcard/" << true << QString() << 1
                                        << 0 << decided << internal << false << QString();
    QTest::newRow("WSA preset, data in kodi_data") << kodi << "kodi_data/files/.kodi" << "/sdcard/" << true
                                                   << QString() << 0 << 1 << decided << created << false << QString();
    // An empty file path still ends the data folder in ".kodi", as the expected internal path
    // shows.
    QTest::newRow("Other preset: no File Path") << kodi << QString() << "/sdcard/" << true << QString() << 1 << 0
                                                << decided << internal << false << QString();
    // A card root typed as data root does not move the result off /sdcard when there is no
    // redirect.
    QTest::newRow("typed card root without a redirect")
        << kodi << kodiPath << "/storage/ABCD-1234/" << true << QString() << 1 << 0 << decided << internal << false
        << QString();
    QTest::newRow("typed /sdcard without its slash") << kodi << kodiPath << "/sdcard" << true << QString() << 1 << 0
                                                     << decided << internal << false << QString();
    // A redirect to a folder belonging to no package is neither followed nor reported as foreign:
    // foreignPackage stays empty and the folder check decides.
    QTest::newRow("redirect to a folder of no package")
        << kodi << kodiPath << "/sdcard/" << true << "xbmc.data=/storage/ABCD-1234/MyKodi/files" << 1 << 0 << decided
        << internal << false << QString();
}

// The probe lists the candidates from kodiDataCandidates; the first is given androidData's answer
// and the second kodiData's, so the rows rely on that order. A null redirect column means no file,
// which is passed as the has-redirect flag.
void TstKodiLocation::kodiDataPlace()
{
    QFETCH(QString, package);
    QFETCH(QString, filePath);
    QFETCH(QString, dataRoot);
    QFETCH(bool, answered);
    QFETCH(QString, redirect);
    QFETCH(int, androidData);
    QFETCH(int, kodiData);
    QFETCH(int, state);
    QFETCH(QString, dataDir);
    QFETCH(bool, viaRedirect);
    QFETCH(QString, foreign);

    DeviceRecord record;
    record.xbmcpackage = package;
    record.filepath = filePath;
    record.data_root = dataRoot;
    const QString probe = probeAnswer(kodiDataCandidates(package, filePath), {androidData, kodiData});
    const KodiDataPlace place = decideKodiDataPlace(record, answered, !redirect.isNull(), redirect, probe);
    QCOMPARE(int(place.state), state);
    QCOMPARE(place.foreignPackage, foreign);
    // NoAnswer must explain itself in problem; the other fields are not defined for it, so the row
    // ends here.
    if (place.state == KodiDataPlace::State::NoAnswer) {
        QVERIFY(!place.problem.isEmpty());
        return;
    }
    QCOMPARE(place.dataDir, dataDir);
    QCOMPARE(place.viaRedirect, viaRedirect);
    // For a decided place, dataDir lies inside packageDir's files folder. Otherwise (InBoth), the
    // problem text must name both the chosen folder and the other one, so the user sees the
    // conflict.
    if (place.decided())
        QVERIFY(place.dataDir.startsWith(place.packageDir + QStringLiteral("/files/")));
    else
        QVERIFY2(place.problem.contains(place.dataDir) && place.problem.contains(place.otherDataDir),
                 qPrintable(place.problem));
}

// Rows for findKodiData against faked device answers: an ls of the redirect file, a cat of it
// followed by a blank line and the finish word, and an ls -d folder probe run only when no
// redirect file exists.
void TstKodiLocation::kodiDataChecks_data()
{
    QTest::addColumn<QString>("listing");  // the answer to ls of the redirect file
    QTest::addColumn<int>("listExit");
    // The fake cat answer includes what "echo && echo" adds: a line end, then the finish word.
    // Without the word the read counts as lost.
    QTest::addColumn<QString>("cat");      // the answer to its cat (the finish word included)
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("dataDir");
    QTest::addColumn<bool>("probed");

    const int decided = int(KodiDataPlace::State::Decided);
    const int noAnswer = int(KodiDataPlace::State::NoAnswer);
    const QString file = QStringLiteral("/sdcard/xbmc_env.properties\n");
    const QString line = QStringLiteral("xbmc.data=/storage/ABCD-1234/kodi_data/org.xbmc.kodi/files\n");
    const QString internal = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi");
    // ls exits 1 with the missing-file message: no redirect, so the folder probe runs and picks
    // the internal folder.
    QTest::newRow("no file") << "ls: /sdcard/xbmc_env.properties: No such file or directory\n" << 1 << QString()
                             << decided << internal << true;
    // Some shells report exit 0 even when ls fails; the missing-file message alone must be enough
    // to read as "no file".
    QTest::newRow("no file, shell without exit codes")
        << "ls: /sdcard/xbmc_env.properties: No such file or directory\n" << 0 << QString() << decided << internal
        << true;
    QTest::newRow("file read") << file << 0 << line + "\n" + finished << decided
                               << "/storage/ABCD-1234/kodi_data/org.xbmc.kodi/files/.kodi" << false;
    // The file's line lacks its end, but the echo after cat supplies one, so the value is read the
    // same.
    QTest::newRow("file without a line end") << file << 0 << line.trimmed() + "\n" + finished << decided
                                             << "/storage/ABCD-1234/kodi_data/org.xbmc.kodi/files/.kodi" << false;
    // An empty ls answer is not read as "no file": the place is NoAnswer and no probe is sent.
    QTest::newRow("ls answer lost") << QString() << 0 << line + "\n" + finished << noAnswer << QString() << false;
    // Output that is neither the path nor the missing-file message, even with exit 1, counts as no
    // answer.
    QTest::newRow("connection gone") << "error: closed\n" << 1 << QString() << noAnswer << QString() << false;
    QTest::newRow("cat answer cut") << file << 0 << QString() << noAnswer << QString() << false;
    // A cat answer without the finish word, here cut inside the path, is NoAnswer rather than a
    // truncated redirect.
    QTest::newRow("cat answer cut mid-line") << file << 0 << QStringLiteral("xbmc.data=/storage/AB") << noAnswer
                                             << QString() << false;
}

void TstKodiLocation::kodiDataChecks()
{
    QFETCH(QString, listing);
    QFETCH(int, listExit);
    QFETCH(QString, cat);
    QFETCH(int, state);
    QFETCH(QString, dataDir);
    QFETCH(bool, probed);

    TestEnv env;
    MainWindow window;
    selectDevice(window);
    // The ls and cat commands get this row's answers; the ls -d probe always reports Android/data
    // present and kodi_data missing, with exit code 1.
    env.addRule(lit(QStringLiteral("shell ls /sdcard/xbmc_env.properties")), listing, listExit);
    env.addRule(lit(QStringLiteral("shell cat /sdcard/xbmc_env.properties && echo && echo vantrel.step.finished")), cat);
    env.addRule(lit(QStringLiteral("shell ls -d ")),
                probeAnswer(kodiDataCandidates(kodi, QStringLiteral("/files/.kodi")), {1, 0}), 1);
    const DeviceRecord record = window.loadDeviceRecord(QStringLiteral("Living room"));
    const KodiDataPlace place = findKodiData(&window, prefix(env), record);
    QCOMPARE(int(place.state), state);
    if (place.decided())
        QCOMPARE(place.dataDir, dataDir);
    // probed says whether any ls -d command was sent, which tells the probe path from the redirect
    // path.
    QCOMPARE(!commandsWith(env, QStringLiteral("shell ls -d ")).isEmpty(), probed);
}

// Rows for kodiPackageDir: the root gains a leading and a trailing slash when missing, then
// kodi_data/<package> is appended when the device is scoped, Android/data/<package> otherwise.
// Example: "storage/ABCD-1234/" scoped gives "/storage/ABCD-1234/kodi_data/org.xbmc.kodi".
void TstKodiLocation::kodiPackageDirAddsSlashes_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("scoped");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no trailing slash") << "/storage/ABCD-1234" << false << "/storage/ABCD-1234/Android/data/org.xbmc.kodi";
    QTest::newRow("no leading slash") << "storage/ABCD-1234/" << true << "/storage/ABCD-1234/kodi_data/org.xbmc.kodi";
    QTest::newRow("internal, scoped") << "/sdcard/" << true << "/sdcard/kodi_data/org.xbmc.kodi";
    QTest::newRow("internal bare") << "/sdcard" << false << "/sdcard/Android/data/org.xbmc.kodi";
}

void TstKodiLocation::kodiPackageDirAddsSlashes()
{
    QFETCH(QString, root);
    QFETCH(bool, scoped);
    QFETCH(QString, expected);
    TestEnv env;
    MainWindow window;
    selectDevice(window);
    setScoped(env, scoped);
    QCOMPARE(window.kodiPackageDir(root, QStringLiteral("org.xbmc.kodi")), expected);
}

// Rows for listStorageVolumes over the output of find on /storage at depth 1: only folders
// directly under /storage are kept, in their order, with CR dropped; /storage itself, emulated and
// self, deeper paths, and complaint lines are dropped.
void TstKodiLocation::storageVolumeFilter_data()
{
    QTest::addColumn<QString>("findOutput");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("carriage returns") << "/storage\r\n/storage/emulated\r\n/storage/self\r\n/storage/ABCD-1234\r\n"
                                      << QStringList{"/storage/ABCD-1234"};
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("two volumes in order, no final line feed")
        << "/storage/F00D-0001\n/storage\n/storage/ABCD-1234" << QStringList{"/storage/F00D-0001", "/storage/ABCD-1234"};
    // Mended: only folders of /storage are volumes, not the lines find or the shell print.
    QTest::newRow("complaints are no volumes")
        << "Android\nPermission denied\nfind: /storage/ABCD-1234/x: Permission denied\n/storage/emulated/0\n"
           "/storage/F00D-0001\n"
        << QStringList{"/storage/F00D-0001"};
    // When busybox is missing the shell's complaint is the whole output, and it yields no volumes.
    QTest::newRow("busybox missing") << "/system/bin/sh: /data/local/tmp/vantrel/busybox: not found\n" << QStringList();
}

void TstKodiLocation::storageVolumeFilter()
{
    QFETCH(QString, findOutput);
    QFETCH(QStringList, expected);
    TestEnv env;
    MainWindow window;
    selectDevice(window);
    setVolumes(env, findOutput);
    QCOMPARE(window.listStorageVolumes(prefix(env)), expected);
    // Exactly one command is sent: busybox find limited to /storage's own folders.
    QCOMPARE(env.adbCommands(),
             QStringList{"-s 192.168.1.50:5555 shell /data/local/tmp/vantrel/busybox find /storage -type d -maxdepth 1"});
}

// The package folder holds a blank, an apostrophe, a dollar sign and accented letters to check
// that the shell command carries the path as one literal word. The write is answered with an error
// and no finish word, so the result is that output, trimmed, and a second run removes the
// half-written .new file.
void TstKodiLocation::redirectWriteKeepsThePathOneWord()
{
    TestEnv env;
    MainWindow window;
    selectDevice(window);
    const QString packageDir = QStringLiteral("/storage/My Kodi's $HOME d\u00e9j\u00e0/kodi_data/org.xbmc.kodi");
    env.addRule(lit(QStringLiteral("echo xbmc.data=")), QStringLiteral("sh: can't create\n"));
    QCOMPARE(window.writeKodiRedirect(prefix(env), packageDir), QStringLiteral("sh: can't create"));

    const QList<QStringList> runs = env.adbRuns();
    QCOMPARE(runs.size(), 2);
    const QStringList run = runs.first();
    // The runs are argument lists: serial, "shell", "echo", then the quoted xbmc.data word at
    // index 4, then the redirection and the finish echo from index 5.
    QCOMPARE(run.mid(0, 4), (QStringList{"-s", "192.168.1.50:5555", "shell", "echo"}));
    // Written beside the old file, which stands until the new one is whole.
    QCOMPARE(run.mid(5), (QStringList{">", "/sdcard/xbmc_env.properties.new", "&&", "echo", "vantrel.step.finished"}));
    // The device shell reads the line as one word holding the whole path.
    QCOMPARE(shellWords(run.mid(3, 2).join(' ')),
             (QStringList{"echo", "xbmc.data=" + packageDir + "/files"}));
    // After a failed write, the .new file is removed.
    QCOMPARE(runs.last().join(' '), QStringLiteral("-s 192.168.1.50:5555 shell rm -f /sdcard/xbmc_env.properties.new"));
}

// Rows for writeKodiRedirect's steps: write to .new, then mv -f it over the file, each followed by
// the finish word. The finish word after both means success; a write answered otherwise, or not at
// all, gives its trimmed text or "no answer from the device" and removes .new. A lost move answer
// triggers wait-for-device and a read-back that decides.
void TstKodiLocation::redirectWriteSteps_data()
{
    QTest::addColumn<QString>("written");  // the answers to the write beside, the move and the read-back
    QTest::addColumn<QString>("moved");
    QTest::addColumn<QString>("readBack");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("unknown");
    QTest::addColumn<QStringList>("steps");

    const QString line = QStringLiteral("xbmc.data=/storage/ABCD-1234/kodi_data/org.xbmc.kodi/files\n");
    const QString write = QStringLiteral("echo xbmc.data='/storage/ABCD-1234/kodi_data/org.xbmc.kodi/files' > "
                                         "/sdcard/xbmc_env.properties.new && echo vantrel.step.finished");
    const QString move = QStringLiteral("mv -f /sdcard/xbmc_env.properties.new /sdcard/xbmc_env.properties && echo "
                                        "vantrel.step.finished");
    const QString readBack = QStringLiteral("cat /sdcard/xbmc_env.properties && echo && echo vantrel.step.finished");
    // wait-for-device is no shell command, so it keeps its serial prefix after the test strips "-s
    // ... shell ".
    const QString wait = QStringLiteral("-s 192.168.1.50:5555 wait-for-device");
    const QString tidy = QStringLiteral("rm -f /sdcard/xbmc_env.properties.new");
    // Both steps answered with the finish word: empty result, and only the write and move are
    // sent.
    QTest::newRow("both steps proven") << finished << finished << QString() << QString() << false
                                       << QStringList{write, move};
    QTest::newRow("write refused") << "sh: can't create /sdcard/xbmc_env.properties.new: Read-only file system\n"
                                   << QString() << QString()
                                   << "sh: can't create /sdcard/xbmc_env.properties.new: Read-only file system"
                                   << false << QStringList{write, tidy};
    // A connection that went during the write: no answer, exit code 0.
    QTest::newRow("write cut") << QString() << QString() << QString() << "no answer from the device" << false
                               << QStringList{write, tidy};
    // The check waits for the device first: a dropped connection is back after a moment.
    QTest::newRow("move's answer lost, file moved") << finished << QString() << line + "\n" + finished << QString()
                                                    << false << QStringList{write, move, wait, readBack};
    // The read-back shows the old line, so the move did not happen: no answer is reported and the
    // .new file is removed. unknown stays false because the file's state is known.
    QTest::newRow("move's answer lost, old file stands")
        << finished << QString() << "xbmc.data=/sdcard/Android/data/org.xbmc.kodi/files\n\n" + finished
        << "no answer from the device" << false << QStringList{write, move, wait, readBack, tidy};
    // Mended: an unread file is no "old file stands".
    QTest::newRow("move's answer lost, file not read") << finished << QString() << QString()
                                                       << "no answer from the device" << true
                                                       << QStringList{write, move, wait, readBack};
}

// The rules match the write, the move and the read-back by their command text, and each returns
// that row's answer.
void TstKodiLocation::redirectWriteSteps()
{
    QFETCH(QString, written);
    QFETCH(QString, moved);
    QFETCH(QString, readBack);
    QFETCH(QString, result);
    QFETCH(bool, unknown);
    QFETCH(QStringList, steps);

    TestEnv env;
    MainWindow window;
    selectDevice(window);
    env.addRule(lit(QStringLiteral(" echo xbmc.data=")), written);
    env.addRule(lit(QStringLiteral(" mv -f ")), moved);
    env.addRule(lit(QStringLiteral(" cat ")), readBack);
    bool unknownOutcome = false;
    QCOMPARE(window.writeKodiRedirect(prefix(env), QStringLiteral("/storage/ABCD-1234/kodi_data/org.xbmc.kodi"),
                                      &unknownOutcome),
             result);
    QCOMPARE(unknownOutcome, unknown);
    QStringList commands = env.adbCommands();
    // Stripping the serial and "shell " leaves the bare shell commands, so they compare with the
    // row's steps.
    commands.replaceInStrings(QStringLiteral("-s 192.168.1.50:5555 shell "), QString());
    QCOMPARE(commands, steps);
}

// Rows for removeKodiRedirect: rm -f with the finish word. The finish word alone is success; any
// other answer leads to wait-for-device and an ls of the file. The file gone is success; the file
// still there gives the removal's own output, or "no answer from the device" if it printed
// nothing; an empty ls leaves the outcome unknown.
void TstKodiLocation::redirectRemovalSteps_data()
{
    QTest::addColumn<QString>("removed");  // the answers to the removal and to the check after it
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("unknown");
    QTest::addColumn<QStringList>("steps");

    const QString remove = QStringLiteral("rm -f /sdcard/xbmc_env.properties && echo vantrel.step.finished");
    const QString wait = QStringLiteral("-s 192.168.1.50:5555 wait-for-device");
    const QString check = QStringLiteral("ls /sdcard/xbmc_env.properties");
    const QString refused = QStringLiteral("rm: can't remove '/sdcard/xbmc_env.properties': Read-only file system");
    QTest::newRow("removal proven") << finished << QString() << QString() << false << QStringList{remove};
    // The refusal printed before the finish word means the answer is not the word alone, so the
    // check runs. The file is still listed, and the result is the whole removal answer, trimmed.
    QTest::newRow("refused") << refused + "\n" + finished << "/sdcard/xbmc_env.properties\n"
                             << refused + "\n" + finished.trimmed() << false
                             << QStringList{remove, wait, check};
    // Mended: the answer lost with the connection, the file gone all the same.
    QTest::newRow("answer lost, file gone") << QString()
                                            << "ls: /sdcard/xbmc_env.properties: No such file or directory\n"
                                            << QString() << false << QStringList{remove, wait, check};
    QTest::newRow("answer lost, file stands") << QString() << "/sdcard/xbmc_env.properties\n"
                                              << "no answer from the device" << false
                                              << QStringList{remove, wait, check};
    // Neither step answered, so the error comes with unknown set: nobody can tell whether the file
    // is gone.
    QTest::newRow("answer lost, no answer afterwards") << QString() << QString() << "no answer from the device" << true
                                                       << QStringList{remove, wait, check};
}

void TstKodiLocation::redirectRemovalSteps()
{
    QFETCH(QString, removed);
    QFETCH(QString, listed);
    QFETCH(QString, result);
    QFETCH(bool, unknown);
    QFETCH(QStringList, steps);

    TestEnv env;
    MainWindow window;
    selectDevice(window);
    env.addRule(lit(QStringLiteral(" rm -f ")), removed);
    env.addRule(lit(QStringLiteral(" ls ")), listed);
    bool unknownOutcome = false;
    QCOMPARE(removeKodiRedirect(prefix(env), &unknownOutcome), result);
    QCOMPARE(unknownOutcome, unknown);
    QStringList commands = env.adbCommands();
    commands.replaceInStrings(QStringLiteral("-s 192.168.1.50:5555 shell "), QString());
    QCOMPARE(commands, steps);
}

// Rows for restoreBaseFromRedirect: the base expected from a redirect's text, which is the package
// folder it names, with the trailing "/files" and slash dropped. Storage roots, bare files
// folders, folders of no package, climbs through "..", relative paths, empty values and lines run
// together by a CR all give a null base.
void TstKodiLocation::restoreBase_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("base");
    QTest::newRow("internal") << "xbmc.data=/sdcard/Android/data/org.xbmc.kodi/files"
                              << "/sdcard/Android/data/org.xbmc.kodi";
    QTest::newRow("scoped volume") << "xbmc.data=/storage/ABCD-1234/kodi_data/org.xbmc.kodi/files"
                                   << "/storage/ABCD-1234/kodi_data/org.xbmc.kodi";
    QTest::newRow("no .kodi in the path") << "xbmc.data=/storage/ABCD-1234/kodi_data/com.semperpax.spmc16/files"
                                          << "/storage/ABCD-1234/kodi_data/com.semperpax.spmc16";
    // The package name ends in ".kodi.beta", yet the folder is kept whole, so the ".kodi" text
    // inside a package name is not cut out.
    QTest::newRow("package longer than .kodi") << "xbmc.data=/sdcard/Android/data/org.xbmc.kodi.beta/files"
                                               << "/sdcard/Android/data/org.xbmc.kodi.beta";
    // A ".kodi" in a folder above the package does not cut the path short; the base still ends at
    // the package folder.
    QTest::newRow("folder named .kodi higher up") << "xbmc.data=/storage/my.kodi/Android/data/org.xbmc.kodi/files"
                                                  << "/storage/my.kodi/Android/data/org.xbmc.kodi";
    QTest::newRow("trailing slash") << "xbmc.data=/sdcard/Android/data/org.xbmc.kodi/files/"
                                    << "/sdcard/Android/data/org.xbmc.kodi";
    QTest::newRow("trailing slash, no .kodi in the path")
        << "xbmc.data=/storage/ABCD-1234/kodi_data/com.semperpax.spmc16/files/"
        << "/storage/ABCD-1234/kodi_data/com.semperpax.spmc16";
    QTest::newRow("package folder without /files") << "xbmc.data=/storage/ABCD-1234/kodi_data/org.xbmc.kodi"
                                                   << "/storage/ABCD-1234/kodi_data/org.xbmc.kodi";
    // Mended: a file naming no package folder gives no base (the restore would
    // remove it whole).
    QTest::newRow("internal storage") << "xbmc.data=/sdcard/" << QString();
    QTest::newRow("volume root") << "xbmc.data=/storage/ABCD-1234/" << QString();
    QTest::newRow("volume root + /files") << "xbmc.data=/storage/ABCD-1234/files" << QString();
    QTest::newRow("kodi_data + /files") << "xbmc.data=/sdcard/kodi_data/files" << QString();
    QTest::newRow("Android/data + /files") << "xbmc.data=/sdcard/Android/data/files" << QString();
    QTest::newRow("folder of its own") << "xbmc.data=/storage/ABCD-1234/MyKodi/files" << QString();
    QTest::newRow(".kodi inside a name") << "xbmc.data=/sdcard/Android/data/org.xbmc.kodi.beta/" << QString();
    QTest::newRow(".kodi higher up, trailing slash") << "xbmc.data=/storage/my.kodi/Android/data/org.xbmc.kodi/files/"
                                                     << "/storage/my.kodi/Android/data/org.xbmc.kodi";
    QTest::newRow(".kodi higher up, no /files") << "xbmc.data=/storage/my.kodi/Android/data/org.xbmc.kodi"
                                                << QString();
    // ".." would lead out of the package folder, so no base is given.
    QTest::newRow("climbs out") << "xbmc.data=/sdcard/Android/data/../../files" << QString();
    QTest::newRow("relative") << "xbmc.data=sdcard/Android/data/org.xbmc.kodi/files" << QString();
    QTest::newRow("empty") << "xbmc.data=" << QString();
    // Mended: two lines run together name a folder inside Kodi's data.
    QTest::newRow("two lines in one") << "xbmc.data=/storage/X/files\rxbmc.data=/sdcard/Android/data/org.xbmc.kodi/files"
                                      << QString();
}

// Null and empty compare equal in QCOMPARE of QStrings, so these rows check emptiness, not
// nullness.
void TstKodiLocation::restoreBase()
{
    QFETCH(QString, content);
    QFETCH(QString, base);
    QCOMPARE(restoreBaseFromRedirect(content), base);
}

// Rows for redirectNamesOwnPackage: a redirect is followed only when it names the given package's
// files folder directly under Android/data or kodi_data of /sdcard, /storage/emulated/0 or a
// /storage volume. The package must match exactly, so the stable and beta names do not stand in
// for each other.
void TstKodiLocation::redirectForThePackage_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("package");
    QTest::addColumn<bool>("followed");

    const QString kodi = QStringLiteral("org.xbmc.kodi");
    QTest::newRow("internal") << "xbmc.data=/sdcard/Android/data/org.xbmc.kodi/files" << kodi << true;
    QTest::newRow("internal, kodi_data") << "xbmc.data=/sdcard/kodi_data/org.xbmc.kodi/files" << kodi << true;
    QTest::newRow("internal by its long name") << "xbmc.data=/storage/emulated/0/kodi_data/org.xbmc.kodi/files" << kodi
                                               << true;
    QTest::newRow("volume") << "xbmc.data=/storage/ABCD-1234/Android/data/org.xbmc.kodi/files" << kodi << true;
    QTest::newRow("volume, kodi_data") << "xbmc.data=/storage/ABCD-1234/kodi_data/org.xbmc.kodi/files" << kodi << true;
    QTest::newRow("SPMC's own") << "xbmc.data=/storage/ABCD-1234/kodi_data/com.semperpax.spmc16/files"
                                << "com.semperpax.spmc16" << true;
    // Mended: another app's folder, or one of another Kodi, is never followed.
    QTest::newRow("another app") << "xbmc.data=/sdcard/Android/data/com.example.notes/files" << kodi << false;
    QTest::newRow("another Kodi") << "xbmc.data=/sdcard/Android/data/org.xbmc.kodi.beta/files" << kodi << false;
    QTest::newRow("stable Kodi for the beta") << "xbmc.data=/sdcard/Android/data/org.xbmc.kodi/files"
                                              << "org.xbmc.kodi.beta" << false;
    // The package lies below a Download folder, not directly under a storage root, so the redirect
    // is not followed.
    QTest::newRow("package deeper down") << "xbmc.data=/sdcard/Download/Android/data/org.xbmc.kodi/files" << kodi
                                         << false;
    QTest::newRow("outside the storage") << "xbmc.data=/data/local/tmp/Android/data/org.xbmc.kodi/files" << kodi << false;
    // /storage/emulated itself is no storage root; only its user folder, such as 0, is.
    QTest::newRow("emulated itself") << "xbmc.data=/storage/emulated/kodi_data/org.xbmc.kodi/files" << kodi << false;
    QTest::newRow("a storage root") << "xbmc.data=/sdcard/" << kodi << false;
}

void TstKodiLocation::redirectForThePackage()
{
    QFETCH(QString, content);
    QFETCH(QString, package);
    QFETCH(bool, followed);
    QCOMPARE(redirectNamesOwnPackage(content, package), followed);
}

// Rows for parseKodiDataWalk. The walk's output starts with the data folder's real path, then
// lists links as 'path' -> 'target' and find's permission complaints, and ends with the finish
// word. Links resolving inside the data folder are dropped; those leading out are kept relative to
// it as "rel -> target", and unreadable folders keep their full paths.
void TstKodiLocation::kodiDataWalk_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("unreadable");

    const QString data = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi");
    const QString real = QStringLiteral("/storage/emulated/0/Android/data/org.xbmc.kodi/files/.kodi\n");
    const QString word = QStringLiteral("vantrel.step.finished\n");
    QTest::newRow("nothing to say") << real + word << true << QStringList() << QStringList();
    QTest::newRow("a link out") << real + "'" + data + "/userdata/photos' -> '/sdcard/DCIM'\n" + word << true
                                << QStringList{"userdata/photos -> /sdcard/DCIM"} << QStringList();
    // Three links stay inside: "../addons" from userdata/a resolves to .kodi/addons; the second
    // target uses the folder's real /storage/emulated/0 path; the third is absolute under the
    // /sdcard name.
    QTest::newRow("links inside") << real + "'" + data + "/userdata/a' -> '../addons'\n'" + data + "/userdata/b' -> '"
                                         + real.trimmed() + "/media'\n'" + data + "/c' -> '" + data + "/addons'\n" + word
                                  << true << QStringList() << QStringList();
    // Traced from .kodi/userdata, four ".." steps reach .kodi, files, org.xbmc.kodi and then data,
    // so the target is /sdcard/Android/data/Movies, outside. It is listed as written, and the
    // blank in the link's name is kept.
    QTest::newRow("a relative link out, a blank in its name")
        << real + "'" + data + "/userdata/my films' -> '../../../../Movies'\n" + word << true
        << QStringList{"userdata/my films -> ../../../../Movies"} << QStringList();
    QTest::newRow("a folder not read") << real + "find: " + data + "/userdata/addon_data/plugin.x: Permission denied\n" + word
                                       << true << QStringList() << QStringList{data + "/userdata/addon_data/plugin.x"};
    // The same content with CR LF line ends must give the same link and unreadable folder as LF
    // output.
    QTest::newRow("legacy shell") << QString(real + "'" + data + "/userdata/photos' -> '/sdcard/DCIM'\nfind: " + data
                                             + "/userdata/x: Permission denied\n" + word)
                                         .replace("\n", "\r\n")
                                  << true << QStringList{"userdata/photos -> /sdcard/DCIM"}
                                  << QStringList{data + "/userdata/x"};
    // A walk cut off, or one that never ran, says nothing of what it missed.
    QTest::newRow("cut off") << real + "'" + data + "/userdata/photos' -> '/sdcard/DCIM'\n" << false << QStringList()
                             << QStringList();
    // Empty output, like output without the finish word, means the walk did not finish.
    QTest::newRow("no answer") << QString() << false << QStringList() << QStringList();
    QTest::newRow("no busybox") << "/system/bin/sh: /data/local/tmp/vantrel/busybox: not found\n" << false
                                << QStringList() << QStringList();
}

void TstKodiLocation::kodiDataWalk()
{
    QFETCH(QString, output);
    QFETCH(bool, finished);
    QFETCH(QStringList, links);
    QFETCH(QStringList, unreadable);

    // Lists are compared only for a finished walk, since an unfinished one reports nothing of what
    // it missed.
    const KodiDataWalk walk = parseKodiDataWalk(output, QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi"));
    QCOMPARE(walk.finished, finished);
    if (!finished)
        return;
    QCOMPARE(walk.outwardLinks, links);
    QCOMPARE(walk.unreadable, unreadable);
}

// Rows for stopRunningKodi: the ps output, the button to press (0 means no dialog is expected),
// whether the stop's output is logged, and whether the caller may go on.
void TstKodiLocation::runningCheck_data()
{
    QTest::addColumn<QString>("psOutput");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("logStop");
    QTest::addColumn<bool>("goesOn");

    // The process name is the beta package, yet it counts as running for org.xbmc.kodi, since the
    // grep matches a name containing the package.
    const QString beta = QStringLiteral("u0_a77  4711  300 1834356 org.xbmc.kodi.beta\r\n");
    QTest::newRow("not running") << "u0_a12 812 300 com.android.tv\n" << 0 << true << true;
    // Yes leads to a force-stop; the logged and dropped rows differ only in whether the stop's
    // output reaches the log.
    QTest::newRow("prefix runs, Yes, logged") << beta << int(QMessageBox::Yes) << true << true;
    QTest::newRow("prefix runs, Yes, dropped") << beta << int(QMessageBox::Yes) << false << true;
    QTest::newRow("running, No") << beta << int(QMessageBox::No) << true << false;
}

void TstKodiLocation::runningCheck()
{
    QFETCH(QString, psOutput);
    QFETCH(int, answer);
    QFETCH(bool, logStop);
    QFETCH(bool, goesOn);

    TestEnv env;
    MainWindow window;
    selectDevice(window);
    // ps is answered with the row's listing; force-stop prints a marker so the test can see
    // whether its output was logged.
    env.addRule(lit(QStringLiteral("shell ps -A | grep")), psOutput);
    env.addRule(lit(QStringLiteral("shell am force-stop")), QStringLiteral("stopped-marker\n"));
    ModalAnswerer answers;
    QList<QWidget *> parents;
    // pressNotingParent answers the dialog with this button and records the dialog's parent in
    // parents.
    if (answer)
        answers.expect(pressNotingParent(QMessageBox::StandardButton(answer), parents));

    // Lines logged before the call are skipped, so only this call's log lines are checked.
    const int logBefore = env.logLines().size();
    const bool result = window.stopRunningKodi(prefix(env), QStringLiteral("org.xbmc.kodi"),
                                               QStringLiteral("Question text"), QStringLiteral("Refusal line"), logStop);
    QCOMPARE(result, goesOn);
    // The first command greps ps -A for the quoted package and falls back to plain ps for shells
    // whose ps lacks -A.
    QCOMPARE(env.adbCommands().value(0), QStringLiteral("-s 192.168.1.50:5555 shell ps -A | grep 'org.xbmc.kodi' || ps | grep 'org.xbmc.kodi'"));
    const QStringList logged = env.logLines().mid(logBefore);

    // Not running: no dialog, ps alone is sent, and nothing is logged.
    if (!answer) {
        QVERIFY(answers.shown().isEmpty());
        QCOMPARE(env.adbCommands().size(), 1);
        QVERIFY(logged.isEmpty());
        return;
    }
    QCOMPARE(answers.shown().size(), 1);
    const ShownDialog box = answers.shown().first();
    QCOMPARE(box.title, QStringLiteral("Stop Kodi"));
    QCOMPARE(box.text, QStringLiteral("Question text"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, (QStringList{"Yes", "No"}));
    // The dialog is parented to the main window.
    QCOMPARE(parents, QList<QWidget *>{&window});

    const QStringList stops = commandsWith(env, QStringLiteral("force-stop"));
    // After Yes, the quoted package is force-stopped, the marker is logged only when logStop asks,
    // and the refusal line never appears. After No, nothing is stopped and only the refusal line
    // is logged.
    if (goesOn) {
        QCOMPARE(stops, QStringList{"-s 192.168.1.50:5555 shell am force-stop 'org.xbmc.kodi'"});
        QCOMPARE(logged.contains(QStringLiteral("stopped-marker")), logStop);
        QVERIFY(!logged.contains(QStringLiteral("Refusal line")));
    } else {
        QVERIFY(stops.isEmpty());
        QCOMPARE(logged, QStringList{"Refusal line"});
    }
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TstKodiLocation)
#include "tst_kodilocation.moc"
