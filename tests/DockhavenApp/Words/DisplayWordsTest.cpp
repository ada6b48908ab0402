/*
 * Checks the sentences, labels and symbols that DisplayWords makes from holders, holds, verdicts,
 * reports and scan counts. Small builders make the model values, and most tests walk a table of
 * inputs with the expected English and Spanish side by side. The tables run in English first; a
 * SpanishWords object then switches the language until the end of its scope, and the same calls
 * are made again. The functions build on one another: a report's sentence takes in holder names, a
 * failure reason or a kernel hold's advice, and the eject-all summary takes in those sentences, so
 * a changed word can fail several tests.
 */
#include "DockhavenApp/Words/DisplayWords.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The pid is the same for every holder built here, so tests that tell holders apart do so by name,
// kind or holds. The defaults give an app without holds, which is enough where just the name shows
// up in the text.
Holder holder(const QString& name, HelperKind kind = HelperKind::app, QList<Hold> holds = {}) {
    Holder result;
    result.pid = 100;
    result.name = name;
    result.kind = kind;
    result.holds = std::move(holds);
    return result;
}

// Keeps order and repeats, both of which matter to holderNames: the order decides which names are
// shown, and repeats count as holders.
QList<Holder> holders(const QStringList& names) {
    QList<Holder> result;
    for (const QString& name : names) {
        result.append(holder(name));
    }
    return result;
}

// The name goes into the mount path unchanged, even when it holds a slash or odd characters. Sizes
// default to zero because just the size test reads them.
DriveVolume volume(const QString& name, std::uint64_t total = 0, std::uint64_t free = 0) {
    DriveVolume result;
    result.name = name;
    result.mountPath = QStringLiteral("/media/user/") + name;
    result.totalBytes = total;
    result.freeBytes = free;
    return result;
}

// A drive with a single volume, so the drive's displayed name is that volume's name. The device id
// sdb is fixed and is not expected in any sentence.
Drive drive(const QString& name) {
    return Drive{QStringLiteral("sdb"), {volume(name)}};
}

// Carries a null QDateTime, so sentences checked through this helper cannot depend on a time.
DriveReport report(const QString& name, DriveVerdict verdict) {
    return DriveReport{drive(name), std::move(verdict), QDateTime(), false};
}

// Decodes the literal as UTF-8. The expected texts hold curly quotes, ellipses and accented
// letters, which a Latin-1 conversion would turn into other characters.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

TEST(DisplayWords, holderNamesKeepThreeDistinctNamesAndCountEveryHolderForOthers) {
    struct Case {
        QStringList names;
        const char* english;
        const char* spanish;
    };
    // Two rules work together. Names are made distinct and cut to the first three, while "and
    // others" depends on the number of holders being over three, not on names left out. Three
    // holders named A read "A", but four named Preview read "Preview and others" though no name is
    // missing. With A, B, A, C, D there are five holders and four distinct names: A, B and C are
    // shown and D falls under others.
    const Case cases[] = {
        {{}, "", ""},
        {{"Preview"}, "Preview", "Preview"},
        {{"Preview", "Safari"}, "Preview and Safari", "Preview y Safari"},
        {{"A", "B", "C"}, "A, B, and C", "A, B y C"},
        {{"A", "A", "A"}, "A", "A"},
        // Precomposed and decomposed spellings are one name; the first spelling is kept.
        {{"Café", "Cafe\u0301", "Tea"}, "Café and Tea", "Café y Tea"},
        {{"Preview", "Preview", "Preview", "Preview"}, "Preview and others", "Preview, entre otros"},
        {{"A", "B", "A", "C", "D"}, "A, B, and C and others", "A, B y C, entre otros"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayWords::holderNames(holders(c.names)), u(c.english)) << c.names.join(u"|").toStdString();
    }
    // The Spanish pass has to come last, since the language stays switched while this object
    // lives. Spanish drops the comma before the last name and sets the others off with "entre
    // otros".
    const SpanishWords spanish;
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayWords::holderNames(holders(c.names)), u(c.spanish)) << c.names.join(u"|").toStdString();
    }
}


TEST(DisplayWords, aFailureReadsAsUdisksReasonElseAsWordsNeverAsANumber) {
    struct Case {
        std::uint32_t status;
        std::optional<QString> message;
        const char* english;
        const char* spanish;
    };
    const QString notAuthorized = QStringLiteral("Not authorized to perform operation");
    // A usable message wins over the status. Text up to the colon is dropped, so "Error unmounting
    // /dev/loop3p1: target is busy" becomes "target is busy"; a final period and newline go, and
    // inner line breaks become single spaces. A colon with nothing after it stays, since cutting
    // there would leave no reason. A message of just spaces counts as none, and then the status
    // picks the words, with a general sentence for statuses that have none of their own.
    const Case cases[] = {
        // udisks2's reason, as it gave it (it is not translated)
        {0xF8DA0009u, notAuthorized, "Not authorized to perform operation",
         "Not authorized to perform operation"},
        {0xF8DA0001u, QStringLiteral("Error unmounting /dev/loop3p1: target is busy"), "target is busy",
         "target is busy"},
        {0xF8DA0001u, QStringLiteral("Error ejecting /dev/sdb: Permission denied.\n"), "Permission denied",
         "Permission denied"},
        {0xC010u, QStringLiteral("  one\ntwo  "), "one two", "one two"},
        {0xF8DA0001u, QStringLiteral("ends with a colon: "), "ends with a colon:", "ends with a colon:"},
        // words where it gave none
        {0xF8DA0003u, std::nullopt, "not allowed", "no permitido"},
        {0xF8DA0009u, QStringLiteral(" "), "not allowed", "no permitido"},
        {0xF8DA0005u, std::nullopt, "the drive is gone", "la unidad ya no está"},
        // a vanished object's message is the bus's, not a reason
        {0xF8DA0006u, QStringLiteral("No such object path '/org/freedesktop/UDisks2/block_devices/sdb1'"),
         "the drive is gone", "la unidad ya no está"},
        {0xF8DA0002u, std::nullopt, "the system gave no reason", "el sistema no ha dado ningún motivo"},
        {0u, std::nullopt, "the system gave no reason", "el sistema no ha dado ningún motivo"},
        {0xFFFFFFFFu, std::nullopt, "the system gave no reason", "el sistema no ha dado ningún motivo"},
    };
    // The table keeps statuses unsigned because hex values such as 0xF8DA0009u do not fit a signed
    // 32-bit integer, and braces would reject the narrowing. The cast here gives failureReason the
    // signed type with the same bits.
    const auto reason = [](const Case& c) {
        return DisplayWords::failureReason(static_cast<std::int32_t>(c.status), c.message);
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reason(c), u(c.english)) << c.status;
    }
    const SpanishWords spanish;
    for (const Case& c : cases) {
        // A message from udisks2 reads the same in this pass as in the English one; just the words
        // chosen from the status change.
        EXPECT_EQ(reason(c), u(c.spanish)) << c.status;
    }
}

TEST(DisplayWords, aReportHasOneSentenceForEachVerdict) {
    // None of the expected sentences mentions these counts. They are there because the verdicts
    // carry a scan summary.
    const ScanSummary scan{120, 30, false};
    struct Case {
        DriveVerdict verdict;
        const char* english;
        const char* spanish;
    };
    // A verdict can have several forms. heldByMacOS names the process when there is a holder and
    // speaks of a system service when there is none. failed puts failureReason's answer in
    // parentheses: udisks2's own text when given, which stays English inside the Spanish sentence,
    // otherwise words for the status, as in "(not allowed)". A new verdict needs a row here with
    // both languages.
    const Case cases[] = {
        {DriveVerdict::inUse(holders({"Preview", "Safari"}), scan), "Photos is in use by Preview and Safari.",
         "Photos está en uso por Preview y Safari."},
        {DriveVerdict::heldByMacOS(holder(QStringLiteral("mds"), HelperKind::spotlight), scan),
         "Photos is in use: the system says mds is using it.",
         "Photos está en uso: el sistema dice que mds lo está usando."},
        {DriveVerdict::heldByMacOS(std::nullopt, scan),
         "Photos is still in use by a system service. Try again in a moment.",
         "Photos sigue en uso por un servicio del sistema. Vuelve a intentarlo en un momento."},
        {DriveVerdict::waitingOnApps(holders({"TextEdit"})),
         "TextEdit is still open on Photos. It may be asking you to save.",
         "TextEdit sigue abierto en Photos. Puede que te esté pidiendo que guardes."},
        {DriveVerdict::backupRunning(TimeMachineStatus{true, std::nullopt, std::nullopt, {}}),
         "Time Machine is backing up to Photos.", "Time Machine está haciendo una copia de seguridad en Photos."},
        {DriveVerdict::failed(static_cast<std::int32_t>(0xF8DA0009u),
                              QStringLiteral("Not authorized to perform operation")),
         "The system couldn’t eject Photos (Not authorized to perform operation).",
         "El sistema no ha podido expulsar Photos (Not authorized to perform operation)."},
        {DriveVerdict::failed(static_cast<std::int32_t>(0xF8DA0009u), std::nullopt),
         "The system couldn’t eject Photos (not allowed).", "El sistema no ha podido expulsar Photos (no permitido)."},
        {DriveVerdict::failed(static_cast<std::int32_t>(0xF8DA0002u), std::nullopt),
         "The system couldn’t eject Photos (the system gave no reason).",
         "El sistema no ha podido expulsar Photos (el sistema no ha dado ningún motivo)."},
        {DriveVerdict::ejected(), "Photos ejected. It’s safe to unplug.",
         "Photos se ha expulsado. Ya puedes desconectarlo."},
        {DriveVerdict::unmountedOnly(), "Photos is unmounted and safe to unplug (the system couldn’t power it off).",
         "Photos está desmontado y ya puedes desconectarlo (el sistema no ha podido apagarlo)."},
    };
    for (const Case& c : cases) {
        // The volume name Photos is the drive's name in every row, so a row differs from the next
        // by its verdict alone.
        EXPECT_EQ(DisplayWords::sentence(report(QStringLiteral("Photos"), c.verdict)), u(c.english));
    }
    const SpanishWords spanish;
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayWords::sentence(report(QStringLiteral("Photos"), c.verdict)), u(c.spanish));
    }
}

TEST(DisplayWords, aReportNamesTheDriveByAllItsVolumes) {
    DriveReport twoVolumes = report(QStringLiteral("Photos"), DriveVerdict::ejected());
    // Volume names are joined with a comma and a space in list order, so adding Backup after
    // Photos gives "Photos, Backup". The verb stays the same for one volume or several.
    twoVolumes.drive.volumes.append(volume(QStringLiteral("Backup")));
    // A forced eject reads like an ordinary one in this sentence; the expected text has no word
    // about force.
    twoVolumes.forced = true;
    EXPECT_EQ(DisplayWords::sentence(twoVolumes), u("Photos, Backup ejected. It’s safe to unplug."));
}

TEST(DisplayWords, ejectAllSummaryCountsTheEjectedAndAddsTheOthersSentences) {
    // An unmounted drive that could not be powered off counts as ejected: one of each verdict
    // gives 2 of 2, and no sentence is added for Stick.
    const QList<DriveReport> allEjected = {report(QStringLiteral("Camera"), DriveVerdict::ejected()),
                                           report(QStringLiteral("Stick"), DriveVerdict::unmountedOnly())};
    // The drive in use stands between two ejected ones, so the count cannot come from its
    // position. Two of three are counted, and Photos alone adds its sentence.
    const QList<DriveReport> oneInUse = {
        report(QStringLiteral("Camera"), DriveVerdict::ejected()),
        report(QStringLiteral("Photos"), DriveVerdict::inUse(holders({"Preview"}), {})),
        report(QStringLiteral("Stick"), DriveVerdict::ejected())};
    // With nothing ejected, the summary still starts with the count, 0 of 2, and then adds both
    // sentences in list order, separated by spaces.
    const QList<DriveReport> twoRefused = {
        report(QStringLiteral("Photos"), DriveVerdict::inUse(holders({"Preview"}), {})),
        report(QStringLiteral("Stick"), DriveVerdict::failed(static_cast<std::int32_t>(0xF8DA0005u), std::nullopt))};

    // An empty list has a sentence of its own instead of "0 of 0".
    EXPECT_EQ(DisplayWords::ejectAllSummary({}), u("No drives to eject."));
    EXPECT_EQ(DisplayWords::ejectAllSummary(allEjected), u("Ejected: 2 of 2."));
    EXPECT_EQ(DisplayWords::ejectAllSummary(oneInUse), u("Ejected: 2 of 3. Photos is in use by Preview."));
    EXPECT_EQ(DisplayWords::ejectAllSummary(twoRefused),
              u("Ejected: 0 of 2. Photos is in use by Preview. The system couldn’t eject Stick (the drive is "
                "gone)."));

    const SpanishWords spanish;
    EXPECT_EQ(DisplayWords::ejectAllSummary({}), u("No hay unidades que expulsar."));
    EXPECT_EQ(DisplayWords::ejectAllSummary(allEjected), u("Expulsadas: 2 de 2."));
    EXPECT_EQ(DisplayWords::ejectAllSummary(oneInUse), u("Expulsadas: 2 de 3. Photos está en uso por Preview."));
}

namespace {

// One row for a helper kind, with the Spanish text after each English one. The symbol has a single
// column because it is an identifier and not a text, so it must be the same in both languages.
struct KindCase {
    HelperKind kind;
    const char* symbol;
    const char* title;
    const char* titleEs;
    const char* explanation;
    const char* explanationEs;
    const char* advice;
    const char* adviceEs;
};

// The holder is named "Ed" and holds one open file that it is not writing.
const KindCase kindCases[] = {
    {HelperKind::app, "app.fill", "App", "App", "Ed has a file open on this drive.",
     "Ed tiene abierto un archivo de esta unidad.", "Save your work and quit it, or close the file.",
     "Guarda tu trabajo y ciérrala, o cierra el archivo."},
    {HelperKind::finder, "folder.fill", "File manager", "Gestor de archivos",
     "The file manager is using this drive: copying files, or a window is showing it.",
     "El gestor de archivos está usando esta unidad: copiando archivos, o una ventana la está mostrando.",
     "Wait for any copy to finish and close file manager windows showing the drive.",
     "Espera a que termine cualquier copia y cierra las ventanas del gestor de archivos que muestren la "
     "unidad."},
    {HelperKind::quickLook, "eye.fill", "Previews and thumbnails", "Previsualizaciones y miniaturas",
     "The file manager is making thumbnails or showing a preview of files on this drive.",
     "El gestor de archivos está creando miniaturas o mostrando una previsualización de archivos de esta "
     "unidad.",
     "This stops on its own. Wait a moment and try again.",
     "Se detiene solo. Espera un momento y vuelve a intentarlo."},
    {HelperKind::spotlight, "magnifyingglass", "File indexing", "Indexación de archivos",
     "The desktop’s file indexer is reading this drive so you can search it.",
     "El indexador de archivos del escritorio está leyendo esta unidad para que puedas buscar en ella.",
     "It usually lets go in a few seconds, so Dockhaven tries again for you. To keep it off a drive you "
     "eject "
     "often, exclude the drive in your desktop’s search settings.",
     "Suele soltarla en unos segundos, así que Dockhaven vuelve a intentarlo por ti. Para que no lea una "
     "unidad "
     "que expulsas a menudo, exclúyela en la configuración de búsqueda de tu escritorio."},
    {HelperKind::timeMachine, "clock.arrow.circlepath", "Time Machine", "Time Machine",
     "Time Machine is backing up to this drive, or reading from it.",
     "Time Machine está haciendo una copia de seguridad en esta unidad, o leyendo de ella.",
     "Wait for the backup to finish, or stop it.", "Espera a que termine la copia de seguridad, o detenla."},
    {HelperKind::mediaAnalysis, "photo.on.rectangle", "Photo import", "Importación de fotos",
     "A photo or camera service is reading this drive.",
     "Un servicio de fotos o de cámaras está leyendo esta unidad.",
     "This stops on its own. Wait a moment and try again.",
     "Se detiene solo. Espera un momento y vuelve a intentarlo."},
    {HelperKind::diskCheck, "stethoscope", "Disk check", "Comprobación del disco",
     "The system is checking this drive for errors.", "El sistema está comprobando si esta unidad tiene errores.",
     "Let the check finish. Unplugging now can damage files.",
     "Deja que termine la comprobación. Desconectarla ahora puede dañar archivos."},
    {HelperKind::fileService, "gearshape.2.fill", "System service", "Servicio del sistema",
     "A system file service is still working with this drive.",
     "Un servicio de archivos del sistema sigue trabajando con esta unidad.", "Wait a few seconds, then try again.",
     "Espera unos segundos y vuelve a intentarlo."},
    {HelperKind::cloudSync, "arrow.triangle.2.circlepath", "Sync or backup", "Sincronización o copia",
     "Ed is syncing or backing up files on this drive.", "Ed está sincronizando o copiando archivos de esta unidad.",
     "Pause syncing, or wait for it to finish.", "Pausa la sincronización, o espera a que termine."},
    {HelperKind::securityScan, "shield.lefthalf.filled", "Malware scan", "Análisis antimalware",
     "A malware scan is reading files on this drive.", "Un análisis antimalware está leyendo archivos de esta unidad.",
     "Wait for the scan to finish, then try again.", "Espera a que termine el análisis y vuelve a intentarlo."},
    {HelperKind::shell, "terminal.fill", "Terminal shell", "Shell de terminal",
     "A terminal window is open in a folder on this drive.",
     "Hay una ventana de terminal abierta en una carpeta de esta unidad.",
     "In that window, type cd ~ and press Enter, or close the window.",
     "En esa ventana, escribe cd ~ y pulsa Intro, o cierra la ventana."},
    {HelperKind::commandLine, "chevron.left.forwardslash.chevron.right", "Command-line program",
     "Programa de línea de comandos", "Ed, a command-line program, has a file open on this drive.",
     "Ed, un programa de línea de comandos, tiene abierto un archivo de esta unidad.",
     "Stop it (Ctrl+C in its terminal window), or end it from here.",
     "Detenlo (Ctrl+C en su ventana de terminal), o termínalo desde aquí."},
};

// The hold matters for two kinds: with it the app is told it may close the file, and the app and
// the command-line program are said to have a file open. Just the app, sync and command-line
// explanations use the name Ed; the others describe the service without naming the process.
Holder kindHolder(HelperKind kind) {
    return holder(QStringLiteral("Ed"), kind, {Hold{HoldKind::openFile, QStringLiteral("/media/user/Photos/a.txt"), false}});
}

} // namespace

TEST(DisplayWords, everyHelperKindHasItsTitleSymbolExplanationAndAdvice) {
    // Stops the test when a kind is added to allHelperKinds without a row in the table. The check
    // compares counts, so the rows have to be for different kinds.
    ASSERT_EQ(std::size(kindCases), allHelperKinds.size());
    for (const KindCase& c : kindCases) {
        // Puts the kind's name into the failure messages of this round, since the four checks
        // below do not say which row they belong to.
        SCOPED_TRACE(toString(c.kind).toStdString());
        EXPECT_EQ(DisplayWords::symbol(c.kind), u(c.symbol));
        EXPECT_EQ(DisplayWords::title(c.kind), u(c.title));
        EXPECT_EQ(DisplayWords::explanation(kindHolder(c.kind)), u(c.explanation));
        EXPECT_EQ(DisplayWords::advice(kindHolder(c.kind)), u(c.advice));
    }
    const SpanishWords spanish;
    for (const KindCase& c : kindCases) {
        SCOPED_TRACE(toString(c.kind).toStdString());
        // Checked again in Spanish to show that the language leaves the symbol alone.
        EXPECT_EQ(DisplayWords::symbol(c.kind), u(c.symbol));
        EXPECT_EQ(DisplayWords::title(c.kind), u(c.titleEs));
        EXPECT_EQ(DisplayWords::explanation(kindHolder(c.kind)), u(c.explanationEs));
        EXPECT_EQ(DisplayWords::advice(kindHolder(c.kind)), u(c.adviceEs));
    }
}

// The strongest hold decides the sentence: writing a file, then having one open, then running from
// the drive, then working in a folder. A mapped file does not outrank the last two, and with
// nothing else it reads as an open file.
TEST(DisplayWords, explanationsOfAppsAndCommandLineProgramsFollowTheirHolds) {
    const Hold reading{HoldKind::openFile, QStringLiteral("/media/user/Photos/a.txt"), false};
    const Hold writing{HoldKind::openFile, QStringLiteral("/media/user/Photos/b.txt"), true};
    const Hold folder{HoldKind::currentFolder, QStringLiteral("/media/user/Photos/Trips"), false};
    const Hold running{HoldKind::runningFrom, QStringLiteral("/media/user/Photos/tool"), false};
    const Hold mapped{HoldKind::mappedFile, QStringLiteral("/media/user/Photos/lib.so"), false};
    struct Case {
        HelperKind kind;
        QList<Hold> holds;
        const char* english;
        const char* spanish;
    };
    // The rows pair holds to show which one wins. Folder with running gives "runs from this drive"
    // although the folder is listed first, so position does not decide. Running with reading gives
    // "has a file open". Folder with mapped stays "is working in a folder". A command-line program
    // without holds still gets the open-file sentence, which is the fallback.
    const Case cases[] = {
        {HelperKind::app, {reading, writing}, "Ed is saving to a file on this drive.",
         "Ed está guardando en un archivo de esta unidad."},
        // Only its working folder or its program: it says so, as the Files page does.
        {HelperKind::app,
         {folder},
         "Ed is working in a folder on this drive.",
         "Ed está trabajando en una carpeta de esta unidad."},
        {HelperKind::app, {running, mapped}, "Ed runs from this drive.", "Ed se ejecuta desde esta unidad."},
        {HelperKind::app, {folder, running}, "Ed runs from this drive.", "Ed se ejecuta desde esta unidad."},
        {HelperKind::app,
         {running, reading},
         "Ed has a file open on this drive.",
         "Ed tiene abierto un archivo de esta unidad."},
        {HelperKind::app,
         {mapped},
         "Ed has a file open on this drive.",
         "Ed tiene abierto un archivo de esta unidad."},
        {HelperKind::commandLine, {folder}, "Ed, a command-line program, is working in a folder on this drive.",
         "Ed, un programa de línea de comandos, está trabajando en una carpeta de esta unidad."},
        {HelperKind::commandLine, {folder, mapped}, "Ed, a command-line program, is working in a folder on this drive.",
         "Ed, un programa de línea de comandos, está trabajando en una carpeta de esta unidad."},
        {HelperKind::commandLine, {folder, reading}, "Ed, a command-line program, has a file open on this drive.",
         "Ed, un programa de línea de comandos, tiene abierto un archivo de esta unidad."},
        {HelperKind::commandLine,
         {running},
         "Ed, a command-line program, runs from this drive.",
         "Ed, un programa de línea de comandos, se ejecuta desde esta unidad."},
        {HelperKind::commandLine, {}, "Ed, a command-line program, has a file open on this drive.",
         "Ed, un programa de línea de comandos, tiene abierto un archivo de esta unidad."},
    };
    for (const Case& c : cases) {
        // A fresh holder is built for each row, with the row's kind and holds and the name Ed, so
        // the holds are what makes rows of the same kind differ.
        EXPECT_EQ(DisplayWords::explanation(holder(QStringLiteral("Ed"), c.kind, c.holds)), u(c.english));
    }
    const SpanishWords spanish;
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayWords::explanation(holder(QStringLiteral("Ed"), c.kind, c.holds)), u(c.spanish));
    }
}

// The advice for an app looks at its holds too. The part about closing the file appears when there
// is an open-file hold; a working folder or a program run from the drive ends with quitting the
// app.
TEST(DisplayWords, anAppWithNoFileOpenIsNotToldToCloseOne) {
    const Hold folder{HoldKind::currentFolder, QStringLiteral("/media/user/Photos/Trips"), false};
    const Hold running{HoldKind::runningFrom, QStringLiteral("/media/user/Photos/tool"), false};
    const Hold reading{HoldKind::openFile, QStringLiteral("/media/user/Photos/a.txt"), false};
    EXPECT_EQ(DisplayWords::advice(holder(QStringLiteral("Ed"), HelperKind::app, {folder})),
              u("Save your work and quit it."));
    EXPECT_EQ(DisplayWords::advice(holder(QStringLiteral("Ed"), HelperKind::app, {running})),
              u("Save your work and quit it."));
    // One open file among other holds is enough to bring the longer advice back, even when the
    // folder comes first.
    EXPECT_EQ(DisplayWords::advice(holder(QStringLiteral("Ed"), HelperKind::app, {folder, reading})),
              u("Save your work and quit it, or close the file."));
    const SpanishWords spanish;
    EXPECT_EQ(DisplayWords::advice(holder(QStringLiteral("Ed"), HelperKind::app, {folder})),
              u("Guarda tu trabajo y ciérrala."));
}

TEST(DisplayWords, aHoldsDetailNamesTheLastPathComponent) {
    struct Case {
        HoldKind kind;
        const char* path;
        bool writing;
        const char* english;
        const char* spanish;
    };
    // Just the last component of the path is shown, spaces included. A trailing slash is ignored,
    // so "Trips/" still gives Trips and not an empty name, and the root, which has no last
    // component, is shown as "/". Running from the drive names no path. The writing flag picks
    // between "Has … open" and "Writing to …" for an open file.
    const Case cases[] = {
        {HoldKind::openFile, "/media/user/Photos/IMG 0001.JPG", false, "Has IMG 0001.JPG open", "Tiene IMG 0001.JPG abierto"},
        {HoldKind::openFile, "/media/user/Photos/notes.txt", true, "Writing to notes.txt", "Escribiendo en notes.txt"},
        {HoldKind::currentFolder, "/media/user/Photos/Trips", false, "Working in Trips", "Trabajando en Trips"},
        {HoldKind::currentFolder, "/media/user/Photos/Trips/", false, "Working in Trips", "Trabajando en Trips"},
        {HoldKind::currentFolder, "/", false, "Working in /", "Trabajando en /"},
        {HoldKind::runningFrom, "/media/user/Photos/tool", false, "Running from this drive",
         "Ejecutándose desde esta unidad"},
        {HoldKind::mappedFile, "/media/user/Photos/lib.so", false, "Still reading lib.so", "Aún leyendo lib.so"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayWords::detail(c.kind, u(c.path), c.writing), u(c.english)) << c.path;
    }
    const SpanishWords spanish;
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayWords::detail(c.kind, u(c.path), c.writing), u(c.spanish)) << c.path;
    }
}

TEST(DisplayWords, labelsOfActivitiesKindsAndHistoryOutcomes) {
    // A lambda and not a list, because the labels are looked up in the current language when they
    // are asked for. Calling it again after the switch gives the Spanish ones; a stored list would
    // keep the English.
    const auto labels = [] {
        return QList<QString>{
            DisplayWords::label(Busy::checking),
            DisplayWords::label(Busy::ejecting),
            DisplayWords::label(Busy::quitting),
            DisplayWords::label(Busy::waitingForBackup),
            DisplayWords::label(Busy::stoppingBackup),
            DisplayWords::title(VolumeKind::externalDrive),
            DisplayWords::title(VolumeKind::memoryCard),
            DisplayWords::title(VolumeKind::diskImage),
            DisplayWords::title(VolumeKind::networkShare),
            DisplayWords::title(VolumeKind::optical),
            DisplayWords::label(HistoryEvent::Outcome::ejected),
            DisplayWords::label(HistoryEvent::Outcome::unmountedOnly),
            DisplayWords::label(HistoryEvent::Outcome::inUse),
            DisplayWords::label(HistoryEvent::Outcome::heldByMacOS),
            DisplayWords::label(HistoryEvent::Outcome::waitingOnApps),
            DisplayWords::label(HistoryEvent::Outcome::backupRunning),
            DisplayWords::label(HistoryEvent::Outcome::failed),
            DisplayWords::label(HistoryEvent::Outcome::forced),
        };
    };
    // Matched to the lambda by position: activities, then volume kinds, then history outcomes. A
    // label added there needs its text at the same place in this list and in the Spanish one, or
    // the comparison fails.
    const QStringList english = {
        u("Checking…"), u("Ejecting…"), u("Asking apps to quit…"), u("Waiting for Time Machine…"),
        u("Stopping the backup…"), u("External drive"), u("Memory card"), u("Disk image"), u("Network share"),
        u("Disc"), u("Ejected"), u("Unmounted"), u("In use"), u("System service"), u("App still open"),
        u("Backing up"), u("Refused"), u("Forced")};
    const QStringList spanish = {
        u("Comprobando…"), u("Expulsando…"), u("Pidiendo a las apps que se cierren…"), u("Esperando a Time Machine…"),
        u("Deteniendo la copia de seguridad…"), u("Unidad externa"), u("Tarjeta de memoria"), u("Imagen de disco"),
        u("Recurso de red"), u("Disco"), u("Expulsada"), u("Desmontada"), u("En uso"), u("Servicio del sistema"),
        u("App aún abierta"), u("Copia en curso"), u("Rechazada"), u("Forzada")};
    EXPECT_EQ(labels(), english);
    // Has another name than elsewhere in these tests because spanish is already the list of
    // expected texts.
    const SpanishWords inSpanish;
    EXPECT_EQ(labels(), spanish);
}

// These names are identifiers for conversion both ways, not words for display, so no language is
// involved and they must stay exact for busyFromString to find them.
TEST(DisplayWords, busyCasesConvertToTheirNames) {
    const std::pair<Busy, const char*> names[] = {
        {Busy::checking, "checking"},
        {Busy::ejecting, "ejecting"},
        {Busy::quitting, "quitting"},
        {Busy::waitingForBackup, "waitingForBackup"},
        {Busy::stoppingBackup, "stoppingBackup"},
    };
    // Makes a newly added activity fail here until it has a row, so neither direction of the
    // conversion is forgotten.
    ASSERT_EQ(std::size(names), allBusyCases.size());
    for (const auto& [busy, name] : names) {
        EXPECT_EQ(toString(busy), QString::fromUtf8(name));
        EXPECT_EQ(busyFromString(QString::fromUtf8(name)), busy) << name;
    }
    // Matching is exact: a capital letter, a lost capital, a trailing space, an empty string and
    // an unknown word each give nullopt. Nothing is trimmed and no default activity is chosen.
    for (const char* other : {"Checking", "waitingforbackup", "checking ", "", "busy"}) {
        EXPECT_EQ(busyFromString(QString::fromUtf8(other)), std::nullopt) << other;
    }
}

TEST(DisplayWords, sizeAndFreeAddUpTheVolumesAndCapTheSum) {
    // Totals and free space are added up separately: 32 and 16 GB make 48 GB, while 10 and 2.5 GB
    // make 12.5 GB free.
    Drive twoVolumes{QStringLiteral("sdb"),
                     {volume(QStringLiteral("A"), 32'000'000'000, 10'000'000'000),
                      volume(QStringLiteral("B"), 16'000'000'000, 2'500'000'000)}};
    // The total overflows 64 bits. Plain unsigned addition would wrap, with the largest value plus
    // 5 becoming 4, and the drive would read as 4 bytes. The sum has to stop at the cap instead,
    // which is written as 9.22 EB.
    Drive huge{QStringLiteral("sdc"),
               {volume(QStringLiteral("A"), std::numeric_limits<std::uint64_t>::max(), 0),
                volume(QStringLiteral("B"), 5, 0)}};
    // A drive without volumes is allowed and reads as zero for both numbers.
    Drive empty{QStringLiteral("sdd"), {}};
    EXPECT_EQ(DisplayWords::sizeAndFree(twoVolumes), u("48 GB, 12.5 GB free"));
    EXPECT_EQ(DisplayWords::sizeAndFree(huge), u("9.22 EB, Zero KB free"));
    EXPECT_EQ(DisplayWords::sizeAndFree(empty), u("Zero KB, Zero KB free"));
    const SpanishWords spanish;
    EXPECT_EQ(DisplayWords::sizeAndFree(twoVolumes), u("48 GB, 12,5 GB libres"));
    EXPECT_EQ(DisplayWords::sizeAndFree(huge), u("9,22 EB, Cero KB libres"));
}

TEST(DisplayWords, scanSummaryWordsGiveBothSentencesWithLocaleNumbersAndNoneAboutZero) {
    // With no system processes left unchecked, the second sentence is left out altogether instead
    // of saying zero.
    EXPECT_EQ(DisplayWords::scanSummaryWords(1234, 0), u("Checked 1,234 of your processes."));
    EXPECT_EQ(DisplayWords::scanSummaryWords(1234, 1),
              u("Checked 1,234 of your processes. 1 system processes can only be checked by the system "
                "itself; if one "
                "of them holds the drive, Dockhaven says so when you eject."));
    const SpanishWords spanish;
    // The numbers follow the language as well as the words: the thousands separator is a comma in
    // 1,234 and a period in 12.345.
    EXPECT_EQ(DisplayWords::scanSummaryWords(12345, 56),
              u("Se han comprobado 12.345 de tus procesos. 56 procesos del sistema solo los puede comprobar "
                "el propio "
                "sistema; si uno de ellos retiene la unidad, Dockhaven te lo dice al expulsarla."));
    EXPECT_EQ(DisplayWords::scanSummaryWords(12345, 0), u("Se han comprobado 12.345 de tus procesos."));
}

// Volume names, process names and udisks2's messages come from outside, so they must pass into the
// sentences as text. The expected strings are joined with plain concatenation; if a name were
// escaped, trimmed or taken as part of a placeholder, the two sides would differ.
TEST(DisplayWords, outsideNamesAppearAsTheyAre) {
    for (const QString& name : hostileNames()) {
        // Cut to 20 characters so a long name does not flood the failure message.
        SCOPED_TRACE(name.left(20).toStdString());
        EXPECT_EQ(DisplayWords::sentence(report(name, DriveVerdict::ejected())),
                  name + u(" ejected. It’s safe to unplug."));
        // The name is used for both the drive and the holder, so the sentence takes in two outside
        // texts at once, and filling in the first must not disturb the second.
        EXPECT_EQ(DisplayWords::sentence(report(name, DriveVerdict::waitingOnApps({holder(name)}))),
                  name + u(" is still open on ") + name + u(". It may be asking you to save."));
        EXPECT_EQ(DisplayWords::holderNames({holder(name), holder(QStringLiteral("B"))}), name + u(" and B"));
        EXPECT_EQ(DisplayWords::explanation(holder(name, HelperKind::cloudSync)),
                  name + u(" is syncing or backing up files on this drive."));
        // Names with a slash are left out because detail() shows the last path component, so just
        // the part after the slash would appear.
        if (!name.contains(u'/')) {
            EXPECT_EQ(DisplayWords::detail(HoldKind::openFile, u("/media/user/x/") + name, true),
                      u("Writing to ") + name);
        }
    }
    const SpanishWords spanish;
    // The Spanish sentence is built from a different template, so the names are put through it as
    // well. For a reason taken from a message, the final period added here is removed and
    // whitespace is collapsed, which is why simplified() is expected there and not the bare name.
    for (const QString& name : hostileNames()) {
        EXPECT_EQ(DisplayWords::sentence(report(name, DriveVerdict::failed(0, std::nullopt))),
                  u("El sistema no ha podido expulsar ") + name +
                      u(" (el sistema no ha dado ningún motivo)."));
        // udisks2's reason is an outside text too
        EXPECT_EQ(DisplayWords::failureReason(0, name + u(".")), name.simplified());
    }
}

// Kernel holds have no process to quit, so their explanation says what is attached, swapped or
// mounted, and their advice gives the step that frees the drive.
TEST(DisplayWords, theKernelsHoldsSayWhatTheyAreAndTheWayOut) {
    struct Case {
        KernelHold hold;
        const char* explanation;
        const char* explanationEs;
        const char* advice;
        const char* adviceEs;
    };
    // The disk image is named by its last component, disk.img, and its device goes into both the
    // explanation and the loop-delete command. The other kinds have no device and show the full
    // path, since the user needs it for swapoff or for unmounting. The mount kinds share their
    // advice and differ in the explanation: one is a folder on this drive, the other a second
    // place where the same file system is mounted.
    const Case cases[] = {
        {{KernelHold::Kind::diskImage, QStringLiteral("/media/user/Photos/Images/disk.img"),
          QStringLiteral("/dev/loop7")},
         "The disk image disk.img on this drive is attached as /dev/loop7.",
         "La imagen de disco disk.img de esta unidad está conectada como /dev/loop7.",
         "Detach the disk image disk.img first (udisksctl loop-delete -b /dev/loop7).",
         "Desconecta antes la imagen de disco disk.img (udisksctl loop-delete -b /dev/loop7)."},
        {{KernelHold::Kind::swapFile, QStringLiteral("/media/user/Photos/swap"), QString()},
         "The system is using /media/user/Photos/swap on this drive as swap space.",
         "El sistema está usando /media/user/Photos/swap de esta unidad como espacio de intercambio.",
         "Turn it off first with swapoff /media/user/Photos/swap (it needs an administrator).",
         "Desactívalo antes con swapoff /media/user/Photos/swap (hace falta un administrador)."},
        {{KernelHold::Kind::mountInside, QStringLiteral("/media/user/Photos/iso"), QString()},
         "A file system is mounted on /media/user/Photos/iso, a folder on this drive.",
         "Hay un sistema de archivos montado en /media/user/Photos/iso, una carpeta de esta unidad.",
         "Unmount /media/user/Photos/iso first.",
         "Desmonta antes /media/user/Photos/iso."},
        {{KernelHold::Kind::mountElsewhere, QStringLiteral("/mnt/photos"), QString()},
         "This drive’s file system is also mounted at /mnt/photos.",
         "El sistema de archivos de esta unidad también está montado en /mnt/photos.",
         "Unmount /mnt/photos first.",
         "Desmonta antes /mnt/photos."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayWords::explanation(c.hold), u(c.explanation));
        EXPECT_EQ(DisplayWords::advice(c.hold), u(c.advice));
    }
    // Takes the disk image and the mount inside by index, so rows put in before them change what
    // the sentences below are about.
    const QList<KernelHold> both = {cases[0].hold, cases[2].hold};
    // When the verdict carries kernel holds, the sentence says the drive is in use by the system
    // and adds the advice for the first hold. The mount on iso is second in the list and is not
    // mentioned. Without kernel holds the same verdict gives the general sentence about a system
    // service and trying again.
    EXPECT_EQ(
        DisplayWords::sentence(
            report(QStringLiteral("Photos"), DriveVerdict::heldByMacOS(std::nullopt, {}, both))),
        u("Photos is in use by the system. Detach the disk image disk.img first (udisksctl loop-delete -b "
          "/dev/loop7)."));
    const SpanishWords spanish;
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayWords::explanation(c.hold), u(c.explanationEs));
        EXPECT_EQ(DisplayWords::advice(c.hold), u(c.adviceEs));
    }
    // The advice inside the sentence is translated along with it, while the command, the device
    // and the file name stay as they are.
    EXPECT_EQ(DisplayWords::sentence(
                  report(QStringLiteral("Photos"), DriveVerdict::heldByMacOS(std::nullopt, {}, both))),
              u("Photos está en uso por el sistema. Desconecta antes la imagen de disco disk.img (udisksctl "
                "loop-delete -b /dev/loop7)."));
}
