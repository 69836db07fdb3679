// The list of recent registers keeps what can open a register again and
// never a password, however the address spells it.
#include "RecentRegisters.h"
#include "RegisterLocation.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class tst_RecentRegisters : public QObject {
    Q_OBJECT

private slots:
    void keepsNoPassword_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("a register file") << "/srv/register/Sudregister2K.mdb"
                                         << QStringList{"/srv/register/Sudregister2K.mdb"};
        QTest::newRow("password in the address") << "postgresql://carl:Geheim@db.example.org/brauereien"
                                                 << QStringList{"postgresql://carl@db.example.org/brauereien"};
        QTest::newRow("password holding ? and &") << "postgresql://carl:Carl?Geheim&45@db.example.org:5433/brauereien"
                                                  << QStringList{"postgresql://carl@db.example.org:5433/brauereien"};
        QTest::newRow("password as a parameter") << "postgresql://carl@db/brauereien?password=Geheim&sslmode=require"
                                                 << QStringList{"postgresql://carl@db/brauereien?sslmode=require"};
        QTest::newRow("an address libpq refuses") << "postgresql://carl:Geheim@db/brauereien?frobnicate=1"
                                                  << QStringList();
    }
    void keepsNoPassword()
    {
        QFETCH(QString, opened);
        QFETCH(QStringList, kept);
        QTemporaryDir dir;
        const QString file = dir.filePath("Sudregister.conf");
        {
            QSettings settings(file, QSettings::IniFormat);
            RecentRegisters recent(&settings);
            recent.opened(opened);
            QCOMPARE(recent.paths(), kept);
            QCOMPARE(settings.value(RecentRegistersKey).toStringList(), kept);
        }
        QFile written(file);
        QVERIFY(!written.open(QIODevice::ReadOnly) || !written.readAll().contains("Geheim"));
    }
};

QTEST_GUILESS_MAIN(tst_RecentRegisters)
#include "tst_recentregisters.moc"
