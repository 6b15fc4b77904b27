// Files pictures from a second process, for the test of two workstations filing the same
// patient and date at once:
//   filing_helper REGISTER PERSON FOLDER CHARTNO YMD COUNT NAME COLOUR [SMALLTITLE]
// Prints one line per picture: the number it got. Exits 1 when any picture was not filed or
// the user would have been asked anything.
#include "workstation/ProgramRecords.h"
#include "capture/PictureFiler.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "support/MemorySlots.h"

#include <QColor>
#include <QCoreApplication>
#include <QTextStream>

using namespace ortivue;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 9 && arguments.size() != 10) {
        QTextStream(stderr) << "usage: filing_helper REGISTER PERSON FOLDER CHARTNO YMD COUNT NAME COLOUR [SMALLTITLE]\n";
        return 2;
    }
    DbEngine engine;
    ScriptedAsker asker;
    CaptureState state;
    test::MemorySlots captureSlots(state);
    const FilingPlaces places{arguments[1], arguments[2], arguments[3], 2};
    PictureFiler filer(engine, asker, state, captureSlots, places);
    QTextStream out(stdout);
    const int count = arguments[6].toInt();
    for (int i = 0; i < count; ++i) {
        captureSlots.fill(1, QColor(arguments[8]), QSize(32, 24));
        // A slot with a small title is also linked to that title.
        state.Pic_Title[1] = arguments.value(9);
        const FilingOutcome outcome = filer.file(FilingInput{arguments[4], arguments[7], arguments[5], {}, {}});
        if (!outcome.everySlotFiled() || outcome.slotResults.size() != 1)
            return 1;
        out << outcome.slotResults.first().number << '\n';
        out.flush();
    }
    for (const Question& question : asker.questions())
        QTextStream(stderr) << question.text << '\n';
    return asker.questions().isEmpty() ? 0 : 1;
}
