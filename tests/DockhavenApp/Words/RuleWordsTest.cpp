/*
 * Compares what RuleWords writes about drive rules, their steps, copy results and copy progress
 * with exact English and Spanish text, and checks how DisplayNames turns paths into app and folder
 * names. Builders supply a rule, a copy summary and a volume with fixed values, and each test
 * changes only what it is about. App names may come from a lookup function handed in by the
 * caller, so a test can answer for a desktop entry without one being installed. Tables run in
 * English first and then again under SpanishWords, which stays in force until the test ends.
 */
#include "DockhavenApp/Words/RuleWords.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Curly quotes, guillemets and the ellipsis in the expected texts are multi-byte in UTF-8, hence
// the explicit decoding.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// entryNames compares against this exact path, so a step or name check that should read “Image
// Viewer” has to use this constant.
const QString loupe = QStringLiteral("/usr/share/applications/org.gnome.Loupe.desktop");

// Stands in for the desktop entry reader: only the Loupe entry has a Name.
const DisplayNames::DesktopEntryName entryNames = [](const QString& path) -> std::optional<QString> {
    if (path == loupe) {
        return QStringLiteral("Image Viewer");
    }
    // No value means there is no Name to show, and appName falls back to the file name: the Evince
    // entry comes out as “org.gnome.Evince”.
    return std::nullopt;
};

// The destination is fixed, which is why the expected sentences speak of “Photos”. copied is
// signed, and a count below zero is a case of its own in the sentence test. bytes and failed
// default to nothing, so a row names them only when it needs them.
CopySummary copySummary(CopySummary::Ending ending, std::int64_t copied, std::uint64_t bytes = 0,
                        QStringList failed = {}) {
    CopySummary summary;
    summary.ending = ending;
    summary.copied = copied;
    summary.bytes = bytes;
    summary.failed = std::move(failed);
    summary.destination = QStringLiteral("/home/ana/Photos");
    return summary;
}

// The name is used for the volume and as the end of its mount path, so both change together when a
// test passes another one. Reports begin with this name.
MountedVolume camera(const QString& name = QStringLiteral("Camera")) {
    MountedVolume volume;
    volume.id = QStringLiteral("1234-ABCD");
    volume.name = name;
    volume.mountPath = QStringLiteral("/media/ana/") + name;
    return volume;
}

// Steps mode with nothing switched on yet. A rule in this state is summarised as asking each time,
// so tests have to turn on steps before they see any phrase.
DriveRule stepsRule() {
    return DriveRule::blank(DriveRule::Mode::steps);
}

} // namespace

TEST(RuleWords, foldersAndAppsAreNamedAsTheFileManagerShowsThem) {
    struct Case {
        QString path;
        const char* name;
    };
    // Trailing slashes are ignored, then the endings come off one after the other:
    // Tool.app.desktop loses “.desktop”, then “.app”, and leaves “Tool”. The comparison is
    // case-sensitive, so Tool.APP keeps its ending. A plain program path such as /usr/bin/gimp
    // gives its last part.
    const Case apps[] = {
        {QStringLiteral("/Applications/Preview.app"), "Preview"},
        {QStringLiteral("/Applications/Preview.app/"), "Preview"},
        {QStringLiteral("/usr/bin/gimp"), "gimp"},
        {loupe, "Image Viewer"},
        {QStringLiteral("/usr/share/applications/org.gnome.Evince.desktop"), "org.gnome.Evince"},
        {QStringLiteral("/opt/Tool.app.desktop"), "Tool"},
        {QStringLiteral("/opt/Tool.APP"), "Tool.APP"},
    };
    for (const Case& c : apps) {
        EXPECT_EQ(DisplayNames::appName(c.path, entryNames), u(c.name)) << c.path.toStdString();
    }
    const DisplayNames::DesktopEntryName noName = [](const QString&) { return std::optional<QString>(); };
    EXPECT_EQ(DisplayNames::appName(loupe, noName), u("org.gnome.Loupe"));
    // An entry whose Name is present but empty is treated like one without a Name; otherwise the
    // app would show up as a blank.
    const DisplayNames::DesktopEntryName emptyName = [](const QString&) { return std::optional<QString>(QString()); };
    EXPECT_EQ(DisplayNames::appName(loupe, emptyName), u("org.gnome.Loupe"));
    // A Name from the entry also loses “.app”, just as a name taken from the path does.
    const DisplayNames::DesktopEntryName appNamed = [](const QString&) { return std::optional<QString>(u("Viewer.app")); };
    EXPECT_EQ(DisplayNames::appName(loupe, appNamed), u("Viewer"));

    EXPECT_EQ(DisplayNames::folderName(QStringLiteral("/home/ana/Pictures/Camera Roll")), u("Camera Roll"));
    // Any number of trailing slashes is dropped. The root consists of nothing else, so it is kept
    // as “/”, and an empty path stays empty.
    EXPECT_EQ(DisplayNames::folderName(QStringLiteral("/home/ana/Pictures/Camera Roll//")), u("Camera Roll"));
    EXPECT_EQ(DisplayNames::folderName(QStringLiteral("/")), u("/"));
    EXPECT_EQ(DisplayNames::folderName(QString()), QString());
}

// A step is worded in three ways. Title and progress word stand alone and start with a capital;
// the phrase starts in lower case because summary joins several into one sentence. For a copy,
// only the title names the folder, and the file type “jpg” appears in none of them.
TEST(RuleWords, eachStepHasATitleAProgressWordAndAPhrase) {
    struct Case {
        RuleStep step;
        const char* title;
        const char* titleEs;
        const char* progress;
        const char* progressEs;
        const char* phrase;
        const char* phraseEs;
    };
    const Case cases[] = {
        {RuleStep::copy(QStringLiteral("/home/ana/Pictures/Camera Roll"), {QStringLiteral("jpg")}),
         "Copy new files to Camera Roll", "Copiar los archivos nuevos en Camera Roll", "Copying new files…",
         "Copiando los archivos nuevos…", "copies new files", "copia los archivos nuevos"},
        {RuleStep::openApp(QStringLiteral("/Applications/Preview.app")), "Open Preview", "Abrir Preview",
         "Opening Preview…", "Abriendo Preview…", "opens Preview", "abre Preview"},
        {RuleStep::openApp(loupe), "Open Image Viewer", "Abrir Image Viewer", "Opening Image Viewer…",
         "Abriendo Image Viewer…", "opens Image Viewer", "abre Image Viewer"},
        {RuleStep::shortcut(QStringLiteral("Back up")), "Run the Shortcut “Back up”", "Ejecutar el atajo «Back up»",
         "Running “Back up”…", "Ejecutando «Back up»…", "runs “Back up”", "ejecuta «Back up»"},
        {RuleStep::openInFinder(), "Open in File Manager", "Abrir en el gestor de archivos",
         "Opening in the file manager…", "Abriendo en el gestor de archivos…", "opens in the file manager",
         "abre en el gestor de archivos"},
        {RuleStep::eject(), "Eject", "Expulsar", "Ejecting…", "Expulsando…", "ejects when done", "expulsa al terminar"},
    };
    for (const Case& c : cases) {
        // The texts alone don't tell which step failed in which language pass, so the step's
        // description goes into the trace.
        SCOPED_TRACE(c.step.describe().toStdString());
        // The lookup function is passed to all three calls, since each may have to name an app. A
        // name read from an entry is not translated: the Spanish title is “Abrir Image Viewer”.
        EXPECT_EQ(RuleWords::title(c.step, entryNames), u(c.title));
        EXPECT_EQ(RuleWords::progressWord(c.step, entryNames), u(c.progress));
        EXPECT_EQ(RuleWords::phrase(c.step, entryNames), u(c.phrase));
    }
    const SpanishWords spanish;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step.describe().toStdString());
        EXPECT_EQ(RuleWords::title(c.step, entryNames), u(c.titleEs));
        EXPECT_EQ(RuleWords::progressWord(c.step, entryNames), u(c.progressEs));
        EXPECT_EQ(RuleWords::phrase(c.step, entryNames), u(c.phraseEs));
    }
}

TEST(RuleWords, modeTitles) {
    // Looked up anew on each call, so the second call sees the Spanish texts.
    const auto titles = [] {
        return QStringList{RuleWords::title(DriveRule::Mode::ask), RuleWords::title(DriveRule::Mode::steps),
                           RuleWords::title(DriveRule::Mode::nothing)};
    };
    EXPECT_EQ(titles(), (QStringList{u("Ask each time"), u("Do these steps"), u("Do nothing")}));
    const SpanishWords spanish;
    EXPECT_EQ(titles(), (QStringList{u("Preguntar cada vez"), u("Hacer estos pasos"), u("No hacer nada")}));
}

// The phrases follow a fixed order: copy, file manager, app, Shortcut, eject. They are joined as a
// list in the current language, and then only the first letter is raised: “copies new files” and
// “ejects when done” become “Copies new files and ejects when done”.
TEST(RuleWords, aSummaryJoinsTheStepsPhrasesWithACapitalFirstLetter) {
    DriveRule copyAndEject = stepsRule();
    copyAndEject.copyFiles = true;
    copyAndEject.copyTo = QStringLiteral("/home/ana/Photos");
    copyAndEject.ejectWhenDone = true;

    DriveRule finderOnly = stepsRule();
    finderOnly.openInFinder = true;

    // Starts as a copy of copyAndEject, so copying and ejecting are already on and only the three
    // other steps are added.
    DriveRule everything = copyAndEject;
    everything.openInFinder = true;
    everything.openApp = true;
    everything.appPath = QStringLiteral("/Applications/Preview.app");
    everything.runShortcut = true;
    everything.shortcutName = QStringLiteral("Back up");

    // Copying is switched on, but without a folder it gives no usable step, so the rule counts as
    // not set up.
    DriveRule noFolder = stepsRule();
    noFolder.copyFiles = true;
    // Ejecting merely ends a list of steps. On its own it doesn't make a rule, and the summary
    // says that it asks each time.
    DriveRule ejectOnly = stepsRule();
    ejectOnly.ejectWhenDone = true;
    // The app path, Shortcut name and folder are still filled in here. The switches decide, not
    // the leftover values, so only ejecting remains and the result equals that of ejectOnly.
    DriveRule switchedOff = everything;
    switchedOff.copyFiles = switchedOff.openInFinder = switchedOff.openApp = switchedOff.runShortcut = false;

    // The mode is looked at before the steps. With all steps set, ask gives “Asks each time”
    // without the remark about missing steps, and nothing gives “Does nothing”.
    DriveRule askWithSteps = everything;
    askWithSteps.mode = DriveRule::Mode::ask;
    DriveRule nothingWithSteps = everything;
    nothingWithSteps.mode = DriveRule::Mode::nothing;

    struct Case {
        DriveRule rule;
        const char* english;
        const char* spanish;
    };
    const Case cases[] = {
        {askWithSteps, "Asks each time", "Pregunta cada vez"},
        {nothingWithSteps, "Does nothing", "No hace nada"},
        {stepsRule(), "Asks each time (no steps set up yet)", "Pregunta cada vez (aún no hay pasos configurados)"},
        {noFolder, "Asks each time (no steps set up yet)", "Pregunta cada vez (aún no hay pasos configurados)"},
        {ejectOnly, "Asks each time (no steps set up yet)", "Pregunta cada vez (aún no hay pasos configurados)"},
        {switchedOff, "Asks each time (no steps set up yet)", "Pregunta cada vez (aún no hay pasos configurados)"},
        {copyAndEject, "Copies new files and ejects when done", "Copia los archivos nuevos y expulsa al terminar"},
        {finderOnly, "Opens in the file manager", "Abre en el gestor de archivos"},
        {everything, "Copies new files, opens in the file manager, opens Preview, runs “Back up”, and ejects when done",
         "Copia los archivos nuevos, abre en el gestor de archivos, abre Preview, ejecuta «Back up» y expulsa al "
         "terminar"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RuleWords::summary(c.rule), u(c.english));
    }
    const SpanishWords spanish;
    for (const Case& c : cases) {
        EXPECT_EQ(RuleWords::summary(c.rule), u(c.spanish));
    }
}

TEST(RuleWords, aCopySummarysSentenceFollowsItsEnding) {
    using Ending = CopySummary::Ending;
    // Only the number of failed items reaches the sentence, so the names can be anything.
    const QStringList threeFailed = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    struct Case {
        CopySummary summary;
        const char* english;
        const char* spanish;
    };
    // A finished copy with a count of zero or below reads “No new files to copy.” Failures are
    // added as a further sentence after the ending's own text, as in the finished and unreadable
    // rows. Sizes use decimal units, so 48,000,000 bytes are 48 MB. The largest unsigned value
    // would be about 18.4 EB, but the size is limited to the largest signed 64-bit value and shows
    // 9.22 EB. The stopped row has a byte count too, which its sentence leaves out.
    const Case cases[] = {
        {copySummary(Ending::finished, 0), "No new files to copy.", "No hay archivos nuevos que copiar."},
        {copySummary(Ending::finished, -1), "No new files to copy.", "No hay archivos nuevos que copiar."},
        {copySummary(Ending::finished, 0, 0, threeFailed),
         "No new files to copy. Files or folders that couldn’t be copied: 3.",
         "No hay archivos nuevos que copiar. Archivos o carpetas que no se han podido copiar: 3."},
        {copySummary(Ending::finished, 12, 48'000'000), "New files copied to Photos: 12 (48 MB).",
         "Archivos nuevos copiados en Photos: 12 (48 MB)."},
        {copySummary(Ending::finished, 12'345, std::numeric_limits<std::uint64_t>::max()),
         "New files copied to Photos: 12,345 (9.22 EB).", "Archivos nuevos copiados en Photos: 12.345 (9,22 EB)."},
        {copySummary(Ending::stopped, 4, 48'000'000),
         "The copy stopped. Files copied: 4. The rest are copied next time.",
         "La copia se ha detenido. Archivos copiados: 4. El resto se copiará la próxima vez."},
        {copySummary(Ending::noRoom, 0), "There isn’t enough free space in Photos. Nothing was copied.",
         "No hay suficiente espacio libre en Photos. No se ha copiado nada."},
        {copySummary(Ending::noFolder, 0), "Dockhaven couldn’t open the folder Photos. Choose it again.",
         "Dockhaven no ha podido abrir la carpeta Photos. Vuelve a elegirla."},
        {copySummary(Ending::sourceGone, 0), "The drive was gone before the copy began.",
         "La unidad ya no estaba cuando iba a empezar la copia."},
        {copySummary(Ending::insideDrive, 0), "The folder is on the drive itself. Choose a folder on another disk.",
         "La carpeta está en la propia unidad. Elige una carpeta de otro disco."},
        {copySummary(Ending::unreadable, 0, 0, {QStringLiteral("DCIM")}),
         "You don’t have permission to read this drive’s files. Change its owner or permissions, then use Run Now. "
         "Files or folders that couldn’t be copied: 1.",
         "No tienes permiso para leer los archivos de esta unidad. Cambia su propietario o sus permisos y luego usa "
         "Ejecutar ahora. Archivos o carpetas que no se han podido copiar: 1."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RuleWords::sentence(c.summary), u(c.english));
    }
    const SpanishWords spanish;
    for (const Case& c : cases) {
        EXPECT_EQ(RuleWords::sentence(c.summary), u(c.spanish));
    }
}

TEST(RuleWords, aJobsReportHasOneSentencePerReportedStep) {
    using Ending = CopySummary::Ending;
    // What is said about the copy comes from the summary inside the outcome and matches what
    // sentence returns for it; the step itself has no file types set.
    const RuleStep copy = RuleStep::copy(QStringLiteral("/home/ana/Photos"), {});
    const RuleStep preview = RuleStep::openApp(QStringLiteral("/Applications/Preview.app"));
    const RuleStep backUp = RuleStep::shortcut(QStringLiteral("Back up"));
    struct Case {
        QList<StepResult> results;
        const char* english;
        const char* spanish;
    };
    // The volume's name is put in front once, and only if at least one step has something to say;
    // otherwise the result is empty, without a lone “Camera: ”. Opening something successfully is
    // silent, while ejecting reports all three outcomes: done says it can be unplugged, notEjected
    // blames an unfinished step, and failed points to whatever is using the drive. The sentences
    // keep the order of the results.
    const Case cases[] = {
        {{}, "", ""},
        {{{RuleStep::openInFinder(), StepOutcome::done()}, {preview, StepOutcome::done()}}, "", ""},
        // Pairs without a sentence of their own.
        {{{RuleStep::openInFinder(), StepOutcome::failed()}, {preview, StepOutcome::notEjected()},
          {backUp, StepOutcome::done()}},
         "",
         ""},
        {{{copy, StepOutcome::copied(copySummary(Ending::finished, 12, 48'000'000))}, {RuleStep::eject(), StepOutcome::done()}},
         "Camera: New files copied to Photos: 12 (48 MB). Ejected. It’s safe to unplug.",
         "Camera: Archivos nuevos copiados en Photos: 12 (48 MB). Expulsada. Ya puedes desconectarla."},
        {{{copy, StepOutcome::copied(copySummary(Ending::stopped, 4))}, {RuleStep::eject(), StepOutcome::notEjected()}},
         "Camera: The copy stopped. Files copied: 4. The rest are copied next time. Not ejected, because a step didn’t "
         "finish.",
         "Camera: La copia se ha detenido. Archivos copiados: 4. El resto se copiará la próxima vez. No se ha expulsado "
         "porque un paso no ha terminado."},
        {{{preview, StepOutcome::failed()}, {backUp, StepOutcome::failed()}, {RuleStep::eject(), StepOutcome::failed()}},
         "Camera: Preview couldn’t be opened. The Shortcut “Back up” didn’t finish. It wasn’t ejected: open Dockhaven "
         "to see what’s using it.",
         "Camera: No se ha podido abrir Preview. El atajo «Back up» no ha terminado. No se ha expulsado: abre "
         "Dockhaven para ver qué la está usando."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RuleWords::jobOutcomeLines(camera(), c.results), u(c.english));
    }
    const SpanishWords spanish;
    for (const Case& c : cases) {
        EXPECT_EQ(RuleWords::jobOutcomeLines(camera(), c.results), u(c.spanish));
    }
}

TEST(RuleWords, aCopysFileProgressNeverPassesTheTotal) {
    // At this value done + 1 would overflow a signed integer, which is undefined behaviour. The
    // limit has to be applied before adding, not afterwards.
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t done;
        std::int64_t total;
        // No value and an empty name differ: without a value done is shown as it is, so 3 of 5
        // stays “3 of 5”, while an empty name still counts as a file in progress and turns 2 into
        // “3 of 5: ”.
        std::optional<QString> current;
        const char* english;
        const char* spanish;
    };
    // done counts finished files, so the one in progress is number done + 1: 0 of 5 with a name
    // reads “1 of 5”. At 5 of 5 this would give 6, so the number is held at the total. A total of
    // zero means the search is still going on, and a name is then ignored.
    const Case cases[] = {
        {0, 0, std::nullopt, "Looking for new files…", "Buscando archivos nuevos…"},
        {0, 0, QStringLiteral("a.jpg"), "Looking for new files…", "Buscando archivos nuevos…"},
        {0, 5, QStringLiteral("IMG_0001.JPG"), "1 of 5: IMG_0001.JPG", "1 de 5: IMG_0001.JPG"},
        {5, 5, QStringLiteral("IMG_0005.JPG"), "5 of 5: IMG_0005.JPG", "5 de 5: IMG_0005.JPG"},
        {2, 5, QString(), "3 of 5: ", "3 de 5: "},
        {3, 5, std::nullopt, "3 of 5", "3 de 5"},
        {12'344, 50'000, QStringLiteral("x"), "12,345 of 50,000: x", "12.345 de 50.000: x"},
        {largest, largest, QStringLiteral("x"), "9,223,372,036,854,775,807 of 9,223,372,036,854,775,807: x",
         "9.223.372.036.854.775.807 de 9.223.372.036.854.775.807: x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RuleWords::line(c.done, c.total, c.current), u(c.english)) << c.done << " " << c.total;
    }
    // The CopyProgress overload must give the same text as the three separate values; the 0 and 10
    // in the middle don't appear in it.
    EXPECT_EQ(RuleWords::line(CopyProgress{0, 5, 0, 10, QStringLiteral("IMG_0001.JPG")}), u("1 of 5: IMG_0001.JPG"));
    const SpanishWords spanish;
    for (const Case& c : cases) {
        EXPECT_EQ(RuleWords::line(c.done, c.total, c.current), u(c.spanish)) << c.done << " " << c.total;
    }
}

TEST(RuleWords, byteProgressWritesBothCountsInFileStyle) {
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    // Each count picks its own unit, so both sides may differ, as in the Spanish “12 MB de 1,25
    // GB”. Zero is written as “Zero KB”, small counts in bytes, and values beyond the signed
    // 64-bit range stop at 9.22 EB.
    EXPECT_EQ(RuleWords::byteProgress(12'000'000, 48'000'000), u("12 MB of 48 MB"));
    EXPECT_EQ(RuleWords::byteProgress(0, 5), u("Zero KB of 5 bytes"));
    EXPECT_EQ(RuleWords::byteProgress(most, most), u("9.22 EB of 9.22 EB"));
    const SpanishWords spanish;
    EXPECT_EQ(RuleWords::byteProgress(12'000'000, 1'250'000'000), u("12 MB de 1,25 GB"));
}

// Volume, Shortcut, file and folder names are chosen elsewhere and have to appear character for
// character, with nothing in them read as a placeholder of the surrounding text.
TEST(RuleWords, outsideNamesAppearAsTheyAre) {
    for (const QString& name : hostileNames()) {
        SCOPED_TRACE(name.left(20).toStdString());
        EXPECT_EQ(RuleWords::title(RuleStep::shortcut(name)), u("Run the Shortcut “") + name + u("”"));
        // The same name fills two places, the volume in front and the Shortcut inside the
        // sentence, so a replacement that scans already inserted text again would show up here.
        EXPECT_EQ(RuleWords::jobOutcomeLines(camera(name), {{RuleStep::shortcut(name), StepOutcome::failed()}}),
                  name + u(": The Shortcut “") + name + u("” didn’t finish."));
        EXPECT_EQ(RuleWords::line(0, 5, name), u("1 of 5: ") + name);
        // App and folder names are the last part of a path, so a name with a slash in it would be
        // cut and can't be expected whole.
        if (!name.contains(u'/')) {
            // Only the added “.app” may be removed; the name before it has to survive.
            EXPECT_EQ(RuleWords::title(RuleStep::openApp(u("/opt/") + name + u(".app"))), u("Open ") + name);
            EXPECT_EQ(RuleWords::title(RuleStep::copy(u("/home/ana/") + name, {})), u("Copy new files to ") + name);
            CopySummary summary = copySummary(CopySummary::Ending::noRoom, 0);
            // Replaces the fixed Photos folder from copySummary, since noRoom is an ending whose
            // sentence names the destination.
            summary.destination = u("/home/ana/") + name;
            EXPECT_EQ(RuleWords::sentence(summary),
                      u("There isn’t enough free space in ") + name + u(". Nothing was copied."));
        }
    }
}
