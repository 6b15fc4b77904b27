/*
 * Tests the bookmark window's logic without the window: paging the list in five rows of two,
 * searching the capture register for the selected patient's pictures, writing added pictures into
 * a per-process folder, sweeping folders left behind by ended processes, and the page cache that
 * decodes a file again only after it changes. The register checks run once for each database
 * backend through ClinicFixture, which supplies the workstation, the register table, the picture
 * folder and an asker that records its questions. Files come from test::TempFolder and
 * test::patternPicture, so decoded colors can be compared with what was written.
 */
#include "capture/BookmarkCopies.h"
#include "capture/BookmarkList.h"
#include "capture/BookmarkPictureCache.h"
#include "capture/BookmarkSearch.h"
#include "platform/picture/PictureFile.h"
#include "support/ClinicFixture.h"
#include "support/FiledVisit.h"
#include "support/TempFolder.h"

#include "platform/files/ProcessOwnedName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

// The bookmark window's rules without the window: its list and pages, its search of the
// register, the files of added pictures and the decodes of a page.
class BookmarkTest : public QObject {
    Q_OBJECT

    static QStringList numbered(int count)
    {
        // The paths are /p/1.jpg up to /p/count.jpg, so each entry's position can be read from its
        // name.
        QStringList paths;
        for (int i = 1; i <= count; ++i)
            paths << QStringLiteral("/p/%1.jpg").arg(i);
        return paths;
    }

    static bool addRow(ClinicFixture& clinic, const QString& code, const QString& ymd, int picno, const QString& picnm)
    {
        // The key joins date, code and picture number with '^', the other columns get fixed filler
        // values, and the result is whether exec succeeded.
        return clinic.registerTable().exec(
            "insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, tt3) "
            "values (?, ?, ?, ?, ?, ' ', 0, 0, 9, ' ', ' ', ' ')",
            {ymd + "^" + code + "^" + QString::number(picno), code, ymd, picno, picnm});
    }

private Q_SLOTS:
    void pagesHoldFiveRowsOfTwo_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QList<int>>("pageSizes");
        // Entries go two to a row and five rows to a page, so a page holds ten; 23 entries give
        // pages of 10, 10 and 3.
        QTest::newRow("one") << 1 << QList<int>{1};
        QTest::newRow("ten") << 10 << QList<int>{10};
        QTest::newRow("eleven") << 11 << QList<int>{10, 1};
        QTest::newRow("twenty") << 20 << QList<int>{10, 10};
        QTest::newRow("twenty-three") << 23 << QList<int>{10, 10, 3};
    }
    void pagesHoldFiveRowsOfTwo()
    {
        QFETCH(int, entries);
        QFETCH(QList<int>, pageSizes);
        BookmarkList list;
        for (const QString& path : numbered(entries))
            list.append(path);
        QCOMPARE(list.MaxCount(), entries);
        // The row count rounds up: 23 entries give (23+1)/2 = 12 rows.
        QCOMPARE(list.rowCount(), (entries + 1) / 2);
        QVERIFY(!list.canGoPrevious());
        int first = 1;
        for (int page = 0; page < pageSizes.size(); ++page) {
            // CurRow is the first row of the current page and advances by five, so the third page
            // starts at row 11.
            QCOMPARE(list.CurRow(), 1 + 5 * page);
            QCOMPARE(list.pageFiles(), numbered(entries).mid(first - 1, pageSizes[page]));
            QCOMPARE(list.canGoNext(), page + 1 < pageSizes.size());
            QCOMPARE(list.canGoPrevious(), page > 0);
            first += pageSizes[page];
            if (page + 1 < pageSizes.size())
                QVERIFY(list.next());
        }
        // next returns false on the last page, and previous returns true until the first page is
        // reached.
        QVERIFY(!list.next());
        while (list.previous()) {
        }
        QCOMPARE(list.CurRow(), 1);
        QCOMPARE(list.pageFiles(), numbered(entries).mid(0, pageSizes[0]));
        QCOMPARE(list.entry(1, 1), numbered(entries)[0]);
        // entry takes a 1-based row and column; with a single entry, the second column of row 1 is
        // empty.
        QCOMPARE(list.entry(1, 2), entries > 1 ? numbered(entries)[1] : QString());
    }

    void blankEntriesTakeNoPicture()
    {
        BookmarkList list;
        for (const QString& path : {QStringLiteral("/a"), QStringLiteral(" "), QStringLiteral("/c")})
            list.append(path);
        // The blank entry still takes a place, since three entries make two rows, but pageFiles
        // leaves it out.
        QCOMPARE(list.pageFiles(), (QStringList{"/a", "/c"}));
        QCOMPARE(list.rowCount(), 2);
    }

    void searchListsThePatientsNamedPicturesNewestFirst_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("ymd");
        QTest::addColumn<QStringList>("names");
        for (Backend backend : test::allBackends()) {
            // The bracketed literal is the all-dates marker; dates come newest first, and names
            // ascend within a date whatever their picture numbers.
            QTest::newRow(test::rowTag(backend, "all dates"))
                << backend << "[전체]" << QStringList{"7'1.202402011", "7'1.202402012", "7'1.202401013"};
            QTest::newRow(test::rowTag(backend, "one date"))
                << backend << "20240201" << QStringList{"7'1.202402011", "7'1.202402012"};
            QTest::newRow(test::rowTag(backend, "no visit that day")) << backend << "20990101" << QStringList{};
        }
    }
    void searchListsThePatientsNamedPicturesNewestFirst()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, ymd);
        QFETCH(QStringList, names);
        ORTIVUE_REQUIRE_BACKEND(backend);
        ClinicFixture clinic(backend);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        // Picture names sort within a date, whatever their numbers; blank names are no file.
        QVERIFY(addRow(clinic, "7'1", "20240201", 1, "202402012"));
        QVERIFY(addRow(clinic, "7'1", "20240201", 2, "202402011"));
        QVERIFY(addRow(clinic, "7'1", "20240201", 3, " "));
        QVERIFY(addRow(clinic, "7'1", "20240101", 1, "202401013"));
        // Another patient's row must not appear in any result.
        QVERIFY(addRow(clinic, "other", "20240301", 1, "202403011"));
        Workstation& ws = clinic.workstation();
        // The blanks around the chart number do not stop it from matching "7'1".
        ws.program.Sel_ChtNo = " 7'1 ";
        ws.program.Sel_Ymd = ymd;
        BookmarkList list;
        // The leftover entry is gone afterwards, so a search replaces the list instead of adding
        // to it.
        list.append("/left/over");
        QVERIFY(BookMark_Search(ws, list));
        QStringList expected;
        for (const QString& name : names)
            expected << clinic.pictureFolder() + u'/' + name;
        QCOMPARE(list.entries(), expected);
        QCOMPARE(list.CurRow(), 1);
        // A successful search asks no question.
        QVERIFY(clinic.asker().questions().isEmpty());
    }

    void searchWithoutPatientOrRegisterLeavesTheListEmpty_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("registerReadable");
        for (Backend backend : test::allBackends()) {
            QTest::newRow(test::rowTag(backend, "no patient")) << backend << true;
            QTest::newRow(test::rowTag(backend, "register unreadable")) << backend << false;
        }
    }
    // With no patient, the search succeeds with an empty list and asks nothing; with an unreadable
    // register, it returns false, empties the list and shows exactly one message.
    void searchWithoutPatientOrRegisterLeavesTheListEmpty()
    {
        QFETCH(Backend, backend);
        QFETCH(bool, registerReadable);
        ORTIVUE_REQUIRE_BACKEND(backend);
        ClinicFixture clinic(backend);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        QVERIFY(addRow(clinic, "1001", "20240201", 1, "202402011"));
        // Dropping the capture table is what makes the register unreadable.
        if (!registerReadable)
            QVERIFY(clinic.registerTable().exec("drop table capture"));
        Workstation& ws = clinic.workstation();
        // A patient is set only in the unreadable case, so that the query actually runs and fails.
        ws.program.Sel_ChtNo = registerReadable ? QString() : QStringLiteral("1001");
        BookmarkList list;
        list.append("/left/over");
        QCOMPARE(BookMark_Search(ws, list), registerReadable);
        QCOMPARE(list.MaxCount(), 0);
        QCOMPARE(clinic.asker().questions().size(), registerReadable ? 0 : 1);
        if (!registerReadable)
            QVERIFY2(!clinic.asker().questions().first().text.isEmpty(), "the message names the failure");
    }

    void eachAddedPictureKeepsAFileOfItsOwn()
    {
        BookmarkCopies copies;
        // Two separate writes must never reuse a file name, which the count of each path below
        // checks.
        const QStringList first = copies.write({test::patternPicture(1), test::patternPicture(2)});
        const QStringList second = copies.write({test::patternPicture(3)});
        QCOMPARE(first.size(), 2);
        QCOMPARE(second.size(), 1);
        const QStringList all = first + second;
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(all.count(all[i]), 1);
            Picture read;
            QCOMPARE(loadPictureFile(all[i], read), 0);
            // Pattern i+1 matches the write order (1 and 2 first, then 3), and colors are compared
            // within 12 per channel rather than exactly.
            const QColor expected = test::patternPicture(i + 1).image().pixelColor(160, 120);
            const QColor got = read.image().pixelColor(160, 120);
            QVERIFY2(qAbs(got.red() - expected.red()) < 12 && qAbs(got.green() - expected.green()) < 12,
                     qPrintable(all[i]));
        }
        const QString folder = copies.folder();
        QVERIFY(QFile::exists(folder));
    }

    void copiesGoWithTheProgram()
    {
        QString folder;
        {
            BookmarkCopies copies;
            folder = copies.folder();
            QCOMPARE(copies.write({test::patternPicture(1)}).size(), 1);
        }
        // Destroying the copies removes their folder.
        QVERIFY(!QFile::exists(folder));
    }

    // A crashed copy leaves its folder of bookmark pictures behind; the next start removes it,
    // and never the folder of a copy that still runs.
    void startUpSweepRemovesOnlyFoldersOfEndedProcesses()
    {
        test::TempFolder temporary;
        const QByteArray previous = qgetenv("TMPDIR");
        // TMPDIR points at the temporary folder only while the running copy is built, so its
        // folder is made there; afterwards it is restored, or unset if it had no value.
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        BookmarkCopies running;
        previous.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", previous);
        QVERIFY2(running.folder().startsWith(temporary.path()), qPrintable(running.folder()));
        QCOMPARE(running.write({test::patternPicture(1)}).size(), 1);

        // Running "true" to its end yields a process id whose process has ended.
        QProcess ended;
        ended.start(QStringLiteral("true"));
        QVERIFY(ended.waitForStarted());
        const qint64 endedPid = ended.processId();
        QVERIFY(ended.waitForFinished());
        // Folder names carry the owner as host.pid, and the host is the part of the owner tag
        // before the first dot.
        const QString host = processOwnerTag().section(u'.', 0, 0);
        const auto folderOf = [&](const QString& owner) {
            return temporary.file(QStringLiteral("ortivue-bookmarks-%1-a1B2c3").arg(owner));
        };
        const QString crashed = folderOf(QStringLiteral("%1.%2").arg(host).arg(endedPid));
        // Process 1 on this host still runs, the folder of another host is left alone, and a
        // folder without an owner is kept.
        const QStringList kept{folderOf(host + QStringLiteral(".1")), // a process that runs
                               folderOf(QStringLiteral("elsewhere.%1").arg(endedPid)), // another host's
                               temporary.file(QStringLiteral("ortivue-bookmarks-q7W3e1"))}; // no owner named
        // Each folder gets a file, so the sweep has to remove folders that are not empty.
        for (const QString& folder : kept + QStringList{crashed}) {
            QVERIFY(QDir().mkpath(folder));
            QFile picture(QDir(folder).filePath(QStringLiteral("bookmark1.jpg")));
            QVERIFY(picture.open(QIODevice::WriteOnly));
        }

        // The sweep returns how many folders it removed, here only the crashed one, and the
        // running copy's folder survives.
        QCOMPARE(BookmarkCopies::sweepLeftovers(temporary.path(), QDateTime::currentDateTime()), 1);
        QVERIFY(!QFile::exists(crashed));
        QVERIFY(QFile::exists(running.folder()));
        for (const QString& folder : kept)
            QVERIFY2(QFile::exists(folder), qPrintable(folder));
    }

    void pageDecodesEachFileOnceAndBadFilesStayEmpty()
    {
        test::TempFolder folder;
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            paths << folder.file(QStringLiteral("good%1.jpg").arg(i));
            QCOMPARE(savePictureJpeg(test::patternPicture(i, QSize(800, 600)), paths.last(), 2), 0);
        }
        const QString corrupt = folder.file("corrupt.jpg");
        QFile bad(corrupt);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The file gets bytes that cannot be decoded as a picture.
        bad.write("\xFF\xD8 not a picture at all");
        bad.close();
        const QString missing = folder.file("missing.jpg");

        BookmarkPictureCache cache(QSize(83, 63), kDefaultPictureMemoryLimit);
        const QStringList page{paths[0], missing, paths[1], corrupt, paths[2]};
        QList<Picture> shown = cache.pictures(page);
        QCOMPARE(shown.size(), 5);
        QVERIFY(shown[0].holdsPicture() && shown[2].holdsPicture() && shown[4].holdsPicture());
        QVERIFY(!shown[1].holdsPicture());
        QVERIFY(!shown[3].holdsPicture());
        // The size reported is the file's 800 by 600, even though the full pixels are not held.
        QCOMPARE(shown[2].size(), QSize(800, 600));
        QVERIFY2(!shown[2].fullPixelsHeld(), "a page decodes only at its pictures' size");
        // Missing and corrupt files count as reads too, so the first page reads all 5 files.
        QCOMPARE(cache.filesRead(), 5);

        shown = cache.pictures(page);
        // Nothing changed on disk, so the second call reads no file.
        QCOMPARE(cache.filesRead(), 5);
        QVERIFY2(shown[2].holdsPicture(), "a file unchanged since it was read is not read again");
        cache.clear();
        cache.pictures(page);
        // clear forgets every file, so the same page costs 5 more reads.
        QCOMPARE(cache.filesRead(), 10);
    }

    // Another workstation, or this one, files a picture again under the same name: the next
    // page shows it; the files that did not change are not read again.
    void pageReadsAgainOnlyFilesWrittenSince_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("written again") << "written again";
        QTest::newRow("same size, written later") << "same size, written later";
        QTest::newRow("removed") << "removed";
        QTest::newRow("appeared") << "appeared";
    }
    void pageReadsAgainOnlyFilesWrittenSince()
    {
        QFETCH(QString, change);
        test::TempFolder folder;
        QStringList page;
        for (int i = 0; i < 3; ++i)
            page << folder.file(QStringLiteral("1001.2024020%1").arg(i + 1));
        const Picture before = test::patternPicture(1, QSize(400, 300));
        const Picture after = test::patternPicture(99, QSize(400, 300));
        // A picture padded after its end to a fixed length, so two writings differ only in time.
        const auto writePadded = [](const Picture& picture, const QString& path) {
            // Both pictures are padded to 400000 bytes, so rewriting keeps the size the same and
            // only the time can reveal the change.
            constexpr qsizetype kLength = 400000;
            if (savePictureJpeg(picture, path, 2) != 0)
                return false;
            QFile file(path);
            // The lambda fails if the saved file is already longer than the padded length.
            if (!file.open(QIODevice::ReadWrite) || file.size() > kLength || !file.seek(file.size()))
                return false;
            return file.write(QByteArray(kLength - file.size(), '\0')) >= 0;
        };
        const bool sameSize = change == "same size, written later";
        for (const QString& path : page) {
            // In the "appeared" case, the middle file is missing at the first read.
            if (change == "appeared" && path == page[1])
                continue;
            QVERIFY(sameSize ? writePadded(before, path) : savePictureJpeg(before, path, 2) == 0);
        }
        BookmarkPictureCache cache(QSize(83, 63), kDefaultPictureMemoryLimit);
        QList<Picture> shown = cache.pictures(page);
        // The missing file counts as a read, so the first page reads 3.
        QCOMPARE(cache.filesRead(), 3);
        const QFileInfo first(page[1]);

        if (sameSize) {
            QVERIFY(writePadded(after, page[1]));
            QFile file(page[1]);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The modification time is moved 5 seconds later, so the change shows in the time
            // alone while the size stays equal.
            QVERIFY(file.setFileTime(first.lastModified().addSecs(5), QFileDevice::FileModificationTime));
            file.close();
            QCOMPARE(QFileInfo(page[1]).size(), first.size());
        } else if (change == "removed") {
            QVERIFY(QFile::remove(page[1]));
        } else {
            QCOMPARE(savePictureJpeg(after, page[1], 2), 0);
        }

        shown = cache.pictures(page);
        // Only the middle file is read again, bringing the count from 3 to 4.
        QCOMPARE(cache.filesRead(), 4);
        if (change == "removed") {
            QVERIFY(!shown[1].holdsPicture());
        } else {
            QVERIFY(shown[1].holdsPicture());
            // Colors are compared on a 40 by 30 view, within 24 per channel.
            const QColor now = shown[1].viewImage(QSize(40, 30)).pixelColor(20, 15);
            const QColor expected = after.viewImage(QSize(40, 30)).pixelColor(20, 15);
            QVERIFY2(qAbs(now.red() - expected.red()) < 24 && qAbs(now.green() - expected.green()) < 24 &&
                         qAbs(now.blue() - expected.blue()) < 24,
                     "the page shows the picture as it is written now");
        }
        QVERIFY(shown[0].holdsPicture() && shown[2].holdsPicture());
        cache.pictures(page);
        // A third call with no change reads nothing more.
        QCOMPARE(cache.filesRead(), 4);
    }
};

QTEST_MAIN(BookmarkTest)
#include "BookmarkTest.moc"
