/*
 * Checks that a 12-bit intraoral X-ray keeps its full sample depth through import, filing and
 * recall. A helper writes a DICOM file with four vertical bands only 4 raw units apart. Under the
 * file's own 4096-wide window the 8-bit picture flattens these bands, while a 16-wide window
 * spreads them across the grey range. The test imports the file, either directly or through the
 * watched folder, and then files the slot. It then checks the kept original's hash and the tooth
 * tags, saves a window recipe, reloads the filed picture and windows it again from the kept
 * samples.
 */
#include "capture/CaptureSlots.h"
#include "capture/DicomSlotImport.h"
#include "capture/ImportFolderWatch.h"
#include "capture/ImportSlotIntake.h"
#include "capture/PictureFiler.h"
#include "capture/UndoStack.h"
#include "history/FileContent.h"
#include "history/PictureHistory.h"
#include "history/PictureOriginals.h"
#include "history/PictureRecipes.h"
#include "platform/dicom/DicomToothCodes.h"
#include "sharedslots/OrderedSlotLoad.h"
#include "support/ClinicFixture.h"
#include "support/MemorySlotHolders.h"
#include "support/MemorySlots.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

namespace {

// A width of 40 splits evenly into four bands of 10 columns each.
constexpr int kWidth = 40;
constexpr int kHeight = 30;
// Four bands of 12-bit samples only 4 apart: through the file's wide window they all land on
// about one 8-bit level.
constexpr Uint16 kBands[4] = {2000, 2004, 2008, 2012};
// The teeth the sensor's program names in the file.
const QList<int> kTeeth{16, 46};

// Builds an unsigned MONOCHROME2 dataset with 12 of 16 bits stored, tags the teeth and saves it.
// It returns whether the save succeeded. A window centred on 2048 and 4096 wide covers the whole
// 12-bit range, so each 4-unit step is about a quarter of an 8-bit level.
bool writeTwelveBitXray(const QString& path)
{
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    // dcmGenerateUniqueIdentifier writes the new UID into this buffer and returns it.
    char uid[100];
    data.putAndInsertString(DCM_SOPClassUID, UID_DigitalIntraOralXRayImageStorageForPresentation);
    data.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    data.putAndInsertString(DCM_PatientName, "Kim^Chulsoo");
    data.putAndInsertString(DCM_PatientID, "777");
    data.putAndInsertString(DCM_Modality, "IO");
    data.putAndInsertUint16(DCM_Rows, kHeight);
    data.putAndInsertUint16(DCM_Columns, kWidth);
    data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    data.putAndInsertUint16(DCM_BitsAllocated, 16);
    data.putAndInsertUint16(DCM_BitsStored, 12);
    data.putAndInsertUint16(DCM_HighBit, 11);
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);
    data.putAndInsertString(DCM_WindowCenter, "2048");
    data.putAndInsertString(DCM_WindowWidth, "4096");
    // Band index is x*4/kWidth. For example, x=25 gives 100/40=2, so that column holds 2008.
    std::vector<Uint16> pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[size_t(y * kWidth + x)] = kBands[x * 4 / kWidth];
    data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), Uint32(pixels.size()));
    // These are the teeth the test later expects in the slot and in the picture_tooth table.
    DicomToothCodes::putTeeth(data, kTeeth);
    // The file is written as explicit little endian.
    return file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good();
}

// The grey level in the middle of each band.
QList<int> bandLevels(const QImage& image)
{
    // Samples column band*10+5 at row 15, so each sample sits in the centre of a band and away
    // from its edges.
    QList<int> levels;
    for (int band = 0; band < 4; ++band)
        levels << qGray(image.pixel(band * kWidth / 4 + kWidth / 8, kHeight / 2));
    return levels;
}

// Allows one level of rounding. If actual is too short, value() returns -99 so the check fails
// instead of reading out of range. Extra entries in actual are ignored.
bool near(const QList<int>& actual, const QList<int>& expected)
{
    for (int i = 0; i < expected.size(); ++i)
        if (std::abs(actual.value(i, -99) - expected[i]) > 1)
            return false;
    return true;
}

// The window spans 1998 to 2014, so the bands sit at 2, 6, 10 and 14 sixteenths of it. With a
// linear ramp, (2000-1998)/16*255 is about 32, which gives the expected 32, 96, 159 and 223.
ViewRecipe narrowWindow()
{
    ViewRecipe recipe;
    recipe.windowCentre = 2006;
    recipe.windowWidth = 16;
    return recipe;
}

// Joins levels with commas so failure messages show the values that were actually measured.
QString text(const QList<int>& levels)
{
    QStringList parts;
    for (int level : levels)
        parts << QString::number(level);
    return parts.join(u',');
}

} // namespace

class DicomDepthTest : public QObject {
    Q_OBJECT

private slots:
    // A 12-bit X-ray opened into a slot, by "DICOM 열기" or dropped into the watched import
    // folder, windows from its samples, is filed with its DICOM file kept beside the JPEG and
    // its teeth tagged, and windows from the same samples when called back.
    void aTwelveBitXrayWindowsFromItsFullDepth_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("fromImportFolder");
        // Each backend gets two rows, one for each import route.
        for (const Backend backend : test::allBackends()) {
            QTest::newRow(test::rowTag(backend, "DICOM 열기")) << backend << false;
            QTest::newRow(test::rowTag(backend, "자동 가져오기 폴더")) << backend << true;
        }
    }
    void aTwelveBitXrayWindowsFromItsFullDepth()
    {
        QFETCH(bool, fromImportFolder);
        ORTIVUE_FRESH_CLINIC(clinic);
        Workstation& ws = clinic.workstation();
        // The current chart number matches the file's PatientID 777.
        ws.capture.Cur_ChtNo = QStringLiteral("777");
        const QString dicom = QDir(clinic.dataDir()).filePath(QStringLiteral("xray.dcm"));
        QVERIFY(writeTwelveBitXray(dicom));
        QFile dicomFile(dicom);
        QVERIFY(dicomFile.open(QIODevice::ReadOnly));
        // The hash is taken before import. It is later compared with both the register's sha256
        // and the kept copy of the file.
        const QString dicomHash = sha256Of(dicomFile.readAll());
        dicomFile.close();

        test::MemorySlotHolders holders;
        UndoStack undo;
        CaptureSlots rules(ws, holders, undo);
        int slot = 0;
        if (fromImportFolder) {
            const QString inbox = QDir(clinic.dataDir()).filePath(QStringLiteral("inbox"));
            QVERIFY(QDir().mkpath(inbox));
            // The slot is read before the watch takes the file, because the test expects the
            // import to fill that first free slot.
            slot = rules.firstFreeCaptureSlot();
            ImportFolderWatch watch(inbox, [&](const QString& path) { return readSlotImport(ws, rules, path); });
            // The spy is attached before taking is switched on and the file is moved, so the
            // signal cannot be missed.
            QSignalSpy moved(&watch, &ImportFolderWatch::fileMoved);
            watch.setTaking(true);
            QVERIFY(QFile::rename(dicom, QDir(inbox).filePath(QStringLiteral("xray.dcm"))));
            // lookNow scans the folder at once rather than waiting for the watch to notice the
            // file.
            watch.lookNow();
            QVERIFY(moved.wait(10000));
            // The second argument of fileMoved must be true for this file.
            QCOMPARE(moved.first().at(1).toBool(), true);
            QVERIFY(holders.pictures[size_t(slot)].holdsPicture());
        } else {
            slot = importDicomIntoSlot(ws, rules, dicom);
        }
        QVERIFY(slot >= 1);
        QCOMPARE(ws.capture.teeth[size_t(slot)], kTeeth);
        Picture opened = holders.pictures[size_t(slot)];
        QVERIFY(opened.usesDeepOriginal());
        // The 8-bit picture has lost the bands: at most one level apart.
        const QList<int> eightBit = bandLevels(opened.image());
        // The bands differ by at most one level in 8 bits, so the deep samples are the only way to
        // tell them apart.
        QVERIFY2(eightBit.last() - eightBit.first() <= 1, qPrintable(text(eightBit)));

        opened.setRecipe(narrowWindow());
        const QList<int> windowed = bandLevels(opened.shownFullPixels());
        QVERIFY2(near(windowed, {32, 96, 159, 223}), qPrintable(text(windowed)));

        // Filed: the JPEG beside the DICOM file's own bytes in the kept store.
        test::MemorySlots captureSlots(ws.capture);
        // The slot's state (new picture, its teeth) is the one the opening left.
        captureSlots.setSlotPicture(slot, opened);
        PictureFiler filer(ws.db(), ws.asker(), ws.capture, captureSlots, FilingPlaces::of(ws));
        // Files the slot under chart 777, the patient's name and date 20240315.
        QVERIFY(filer.file({QStringLiteral("777"), QStringLiteral("김철수"), QStringLiteral("20240315"), {}, {}})
                    .everySlotFiled());
        // The filed name is the chart code and date followed by 1.
        const QString filed = QDir(clinic.pictureFolder()).filePath(QStringLiteral("777.202403151"));
        QVERIFY(QFileInfo::exists(filed));
        QCOMPARE(clinic.registerTable()
                     .value(QStringLiteral("select sha256 from picture_original where file = ?"),
                            {QStringLiteral("777.202403151")})
                     .toString(),
                 dicomHash);
        // The kept store's path is derived from the hash, and the bytes found there must hash to
        // the same value.
        QCOMPARE(contentOfFile(PictureOriginals::keptPath(clinic.pictureFolder(), dicomHash)).sha256, dicomHash);
        QList<int> tagged;
        // Ordering by tooth makes the list comparable with kTeeth, which is already ascending.
        for (const QVariant& tooth :
             clinic.registerTable().column(QStringLiteral("select tooth from picture_tooth where code = ? order by tooth"),
                                           {QStringLiteral("777")}))
            tagged << tooth.toInt();
        QCOMPARE(tagged, kTeeth);

        // Called back with its recipe: windowed from the kept samples, not from the JPEG.
        PictureHistory history = PictureHistory::of(ws);
        QString problem;
        // The recipe is saved against the filed JPEG. Reloading it must then window the kept DICOM
        // samples, not the 8-bit file.
        QCOMPARE(PictureRecipes(history).save(filed, narrowWindow(), QSize(kWidth, kHeight), problem),
                 PictureRecipes::SaveResult::Saved);
        test::MemorySlots recalled(ws.capture);
        // Loads into slot 9 and expects the returned list of filled slots to be just 9.
        QCOMPARE(loadFilesIntoSlots(ws, recalled, {filed}, 9), QList<int>{9});
        const Picture back = recalled.slotPicture(9);
        QVERIFY(back.usesDeepOriginal());
        const QList<int> again = bandLevels(back.shownFullPixels());
        QVERIFY2(near(again, {32, 96, 159, 223}), qPrintable(text(again)));
    }
};

// The test needs no GUI application object.
QTEST_GUILESS_MAIN(DicomDepthTest)
#include "DicomDepthTest.moc"
