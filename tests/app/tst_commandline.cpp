// Both programs as a user starts them: their command lines, exit codes and
// messages, with a home folder of their own and no display.
#include "FileBytes.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString &program, const QStringList &arguments, const QString &home)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display: a program that tried to open a window would fail here.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/share");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home);
    process.start(program, arguments);
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QStringList filesUnder(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void helpVersionAndUnknownOptions_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutHas");
        QTest::addColumn<QString>("stderrHas");
        for (const QString &program : {QStringLiteral(SUDREGISTER), QStringLiteral(SUDREGISTER_IMPORT)}) {
            const QString name = QFileInfo(program).fileName();
            QTest::addRow("%s --help", qPrintable(name)) << program << QStringList{"--help"} << 0 << "Usage:" << "";
            QTest::addRow("%s --version", qPrintable(name)) << program << QStringList{"--version"} << 0 << "Sudregister 0." << "";
            // Offered by --help: the help, with Qt's own options where the
            // program takes them, not the window.
            QTest::addRow("%s --help-all", qPrintable(name))
                << program << QStringList{"--help-all"} << 0
                << (name == "sudregister" ? "-style <style>" : "Usage:") << "";
            if (name == "sudregister")
                QTest::addRow("sudregister takes Qt's own options")
                    << program << QStringList{"-style", "fusion", "-reverse", "--version"} << 0 << "Sudregister 0." << "";
            QTest::addRow("%s unknown option", qPrintable(name))
                << program << QStringList{"--regsiter", "x.mdb"} << 2 << "" << "Unknown option 'regsiter'";
            // The importer takes several spreadsheets, but a report alone.
            QTest::addRow("%s two files", qPrintable(name))
                << program << QStringList{"a.lst", "b.csv"} << 2 << "" << "Usage:";
        }
    }
    // A shared register's address is never taken for a path, even with a
    // folder "postgresql:" where it would make a file, and its password is
    // never printed.
    void sharedAddressIsNoPath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        const QString address = "postgresql://anna:Geheim@localhost:1/brauereien";
        QTest::addRow("import") << QStringLiteral(SUDREGISTER_IMPORT)
                                << QStringList{"--register", address, "list.csv"};
        QTest::addRow("export") << QStringLiteral(SUDREGISTER_EXPORT) << QStringList{"--register", address, "out.csv"};
    }
    void sharedAddressIsNoPath()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath("postgresql:/anna:Geheim@localhost:1"));
        QFile list(home.filePath("list.csv"));
        QVERIFY(list.open(QIODevice::WriteOnly) && list.write("ORT\nBamberg\n") > 0);
        list.close();
        const Run result = run(program, arguments, home.path());
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("shared register (postgresql://...)"), qPrintable(result.err));
        QVERIFY(!(result.out + result.err).contains("Geheim"));
        QCOMPARE(filesUnder(home.filePath("postgresql:/anna:Geheim@localhost:1")), QStringList());
        QVERIFY(!QFileInfo::exists(home.filePath("out.csv")));
    }

    void helpVersionAndUnknownOptions()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutHas);
        QFETCH(QString, stderrHas);
        QTemporaryDir home;
        const Run result = run(program, arguments, home.path());
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.out.contains(stdoutHas), qPrintable(result.out));
        QVERIFY2(result.err.contains(stderrHas), qPrintable(result.err));
        if (exitCode == 2)
            QVERIFY2(result.err.contains("Usage:"), qPrintable(result.err));
        // Nothing made: no register, no file named like an option.
        QCOMPARE(filesUnder(home.path()), QStringList());
    }

    // A saved report and a spreadsheet in its shape come in alike.
    void importerNamesItsRegisterAndCounts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("saved report") << "in.lst"
                                      << QByteArray("BY\t\t\tAalen\t\t\t\t\r\n\t\t\t\tA1\t\t\t\tEins\r\n"
                                                    "\t\t\t\tA2\t\t\t\tZwei\r\n\t\t\t\tA3\t\t\t\tDrei\r\n");
        QTest::addRow("CSV") << "in.csv"
                             << QByteArray("BL,ORT,ID,BRAUEREI (Komplete)\nBY,Aalen,,\n,,A1,Eins\n,,A2,Zwei\n,,A3,Drei\n");
    }
    void importerNamesItsRegisterAndCounts()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir home;
        const QString report = writeBytes(home.filePath(name), bytes);
        const QString target = home.filePath("mine/register.mdb");
        QVERIFY(QDir().mkpath(home.filePath("mine")));
        Run result = run(SUDREGISTER_IMPORT, {"--register", target, report}, home.path());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, "Added 1 brewery and 3 history entries to " + target + "\n");

        const QByteArray before = bytesOf(target);
        result = run(SUDREGISTER_IMPORT, {"--register", target, report}, home.path());
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("already holds 1 brewery"), qPrintable(result.err));
        QCOMPARE(bytesOf(target), before);

        // Without --register: the user's register, made in the data folder.
        result = run(SUDREGISTER_IMPORT, {report}, home.path());
        QCOMPARE(result.exitCode, 0);
        QVERIFY(QFile::exists(home.filePath("share/Sudregister/Sudregister2K.mdb")));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
