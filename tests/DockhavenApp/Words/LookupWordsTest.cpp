/*
 * Compares the sentences that LookupWords builds from lookup results, holder groups and targets
 * with exact English and Spanish text, and checks which file manager a desktop entry id stands
 * for. Small builders put the inputs together in memory, so no real process or path is needed.
 * Most tests walk one table twice: first in English, then with a SpanishWords object alive until
 * the end of the test. That order matters, because nothing switches back to English within a test
 * once the object exists.
 */
#include "DockhavenApp/Words/LookupWords.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The expected texts hold curly apostrophes, arrows and accented letters, which take several bytes
// each in UTF-8. Reading them as Latin-1 would give one wrong character per byte.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Builds a group with a single member. Name and kind go into both the group and the member, so a
// sentence comes out the same whichever of the two it reads. Holds exist only on the member: code
// that needs them has to go through holders. The pid and id are fixed, so two groups in one result
// share the id “pid:200”.
HolderGroup group(const QString& name, HelperKind kind, QList<Hold> holds = {}) {
    Holder member;
    member.pid = 200;
    member.name = name;
    member.kind = kind;
    member.holds = std::move(holds);
    HolderGroup result;
    result.id = QStringLiteral("pid:200");
    result.name = name;
    result.kind = kind;
    result.holders = {member};
    return result;
}

// Fills in groups and targets only. The counts checked and hidden keep their defaults, so a test
// about those sets them on a LookupResult of its own.
LookupResult result(QList<HolderGroup> groups, QList<LookupTarget> targets = {}) {
    LookupResult lookup;
    lookup.groups = std::move(groups);
    lookup.targets = std::move(targets);
    return lookup;
}

// Whether the target is a folder is the caller's word, not read from disk, so the path need not
// exist.
LookupTarget target(const QString& path, bool isFolder) {
    LookupTarget result;
    result.path = path;
    result.isFolder = isFolder;
    return result;
}

// One file and one folder with different parents, so a held path can equal a target, lie below one
// or lie outside both. Keep the file first: the label tests take first() and expect “report.pdf”.
const QList<LookupTarget> lookedUp = {target(QStringLiteral("/home/ana/Docs/report.pdf"), false),
                                      target(QStringLiteral("/home/ana/Photos"), true)};

// A hold is read-only unless writing is passed as true; that flag is what turns “has … open” into
// “is saving to …” in the explanations.
Hold open(const char* path, bool writing = false) {
    return Hold{HoldKind::openFile, u(path), writing};
}

} // namespace

// At most three groups are named. With A, Dropbox, C and D the first three are joined as a list,
// “A, Dropbox, and C”, and “and others” is added after it, so D is never mentioned. Groups with
// equal names are not merged: two called vim give “vim and vim”. An empty result has a sentence of
// its own instead of an empty list.
TEST(LookupWords, inUseSentenceLabelsTheFirstThreeGroups) {
    struct Case {
        QList<HolderGroup> groups;
        const char* english;
        const char* spanish;
    };
    const Case cases[] = {
        {{}, "Nothing of yours is using it.", "Nada tuyo lo está usando."},
        {{group(QStringLiteral("Preview"), HelperKind::app)}, "In use by Preview.", "En uso por Preview."},
        // Kinds other than apps, sync tools and command-line programs are named by their title.
        {{group(QStringLiteral("Preview"), HelperKind::app), group(QStringLiteral("mdworker"), HelperKind::spotlight),
          group(QStringLiteral("nautilus"), HelperKind::finder)},
         "In use by Preview, File indexing, and File manager.",
         "En uso por Preview, Indexación de archivos y Gestor de archivos."},
        {{group(QStringLiteral("vim"), HelperKind::commandLine), group(QStringLiteral("vim"), HelperKind::commandLine)},
         "In use by vim and vim.", "En uso por vim y vim."},
        {{group(QStringLiteral("A"), HelperKind::app), group(QStringLiteral("Dropbox"), HelperKind::cloudSync),
          group(QStringLiteral("C"), HelperKind::commandLine), group(QStringLiteral("D"), HelperKind::app)},
         "In use by A, Dropbox, and C and others.", "En uso por A, Dropbox y C, entre otros."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookupWords::inUseSentence(result(c.groups)), u(c.english));
    }
    const SpanishWords spanish;
    for (const Case& c : cases) {
        EXPECT_EQ(LookupWords::inUseSentence(result(c.groups)), u(c.spanish));
    }
}

// Only a single target is shown by name, using the last part of its path; none or several give a
// count. The root folder has no last part, so it appears as “/” and not as an empty label. A name
// stays the same in Spanish, while the count is translated.
TEST(LookupWords, targetLabelNamesOneItemAndCountsTheRest) {
    EXPECT_EQ(LookupWords::targetLabel(result({}, {})), u("0 items"));
    EXPECT_EQ(LookupWords::targetLabel(result({}, {lookedUp.first()})), u("report.pdf"));
    EXPECT_EQ(LookupWords::targetLabel(result({}, {target(QStringLiteral("/"), true)})), u("/"));
    EXPECT_EQ(LookupWords::targetLabel(result({}, lookedUp)), u("2 items"));
    const SpanishWords spanish;
    EXPECT_EQ(LookupWords::targetLabel(result({}, lookedUp)), u("2 elementos"));
    EXPECT_EQ(LookupWords::targetLabel(result({}, {lookedUp.first()})), u("report.pdf"));
}

TEST(LookupWords, checkedNoteGivesBothCountsAndNoneAboutZero) {
    LookupResult lookup;
    // Four digits show the difference between the locales: English writes 1,234, but Spanish
    // starts grouping at five digits and writes 1234.
    lookup.checked = 1234;
    lookup.hidden = 56;
    EXPECT_EQ(LookupWords::checkedNote(lookup),
        u("Checked 1,234 of your processes. The system doesn’t let apps look inside its own 56 system "
          "processes; "
                "if the Trash or an app still says it’s in use and nothing here has it, one of those does, and it "
                "usually lets go within a minute."));
    const SpanishWords spanish;
    EXPECT_EQ(LookupWords::checkedNote(lookup),
              u("Se han comprobado 1234 de tus procesos. El sistema no deja que las apps miren dentro de sus "
                "propios 56 "
                "procesos del sistema; si la Papelera o una app sigue diciendo que está en uso y aquí no lo "
                "tiene nada, "
                "lo tiene uno de esos, y suele soltarlo en menos de un minuto."));
    // With nothing hidden, the whole explanation about system processes must go, rather than read
    // “0 system processes”. The Spanish words are still in force here.
    lookup.hidden = 0;
    EXPECT_EQ(LookupWords::checkedNote(lookup), u("Se han comprobado 1234 de tus procesos."));
}

// A path below a target is shown relative to it: /home/ana/Photos/2024/a.jpg under
// /home/ana/Photos becomes “2024/a.jpg”. A path equal to a target would leave nothing that way, so
// it shows its own last part, “Photos”. Without targets the last part is used too, giving “a.jpg”.
// The target “/” already ends in the separator, so /etc/hosts loses just that one character and
// becomes “etc/hosts”.
TEST(LookupWords, aHeldPathIsNamedAgainstTheTargetThatCoversIt) {
    struct Case {
        const char* path;
        QList<LookupTarget> targets;
        const char* name;
    };
    const Case cases[] = {
        {"/home/ana/Photos/2024/a.jpg", lookedUp, "2024/a.jpg"},
        {"/home/ana/Docs/report.pdf", lookedUp, "report.pdf"},
        {"/home/ana/Photos", lookedUp, "Photos"},
        // Held outside every target: the folder above the looked-up file.
        {"/home/ana/Docs", lookedUp, "Docs"},
        {"/home/ana/Photos/2024/a.jpg", {}, "a.jpg"},
        // A decomposed spelling lies inside the precomposed folder.
        {"/home/ana/Cafe\u0301/menu.txt", {target(u("/home/ana/Café"), true)}, "menu.txt"},
        {"/etc/hosts", {target(QStringLiteral("/"), true)}, "etc/hosts"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookupWords::lookupPathName(u(c.path), c.targets), u(c.name)) << c.path;
    }
}

// Some kinds have a fixed sentence whatever they hold: the finder row has a.jpg open, yet the text
// doesn't name it. For apps, sync tools and command-line programs the holds decide, in order of
// weight. Running from the target wins over an open file; files win over a current folder; and the
// folder is mentioned when there is no file. So a folder plus report.pdf being written gives
// “saving to report.pdf”.
TEST(LookupWords, aGroupsExplanationFollowsItsKindAndHolds) {
    const Hold folder{HoldKind::currentFolder, QStringLiteral("/home/ana/Photos/2024"), false};
    const Hold running{HoldKind::runningFrom, QStringLiteral("/home/ana/Photos/tool"), false};
    // A mapped file counts as an open file. Alone it reads “has lib.so open”, and together with
    // a.jpg and b.jpg it makes 3 files. With several files the names give way to the count, and
    // one being written adds “and is saving to one”.
    const Hold mapped{HoldKind::mappedFile, QStringLiteral("/home/ana/Photos/lib.so"), false};
    struct Case {
        HolderGroup group;
        const char* english;
        const char* spanish;
    };
    const Case cases[] = {
        {group(QStringLiteral("nautilus"), HelperKind::finder, {open("/home/ana/Photos/a.jpg")}),
         "The file manager is using it: copying it, or showing it in a window.",
         "El gestor de archivos lo está usando: copiándolo, o mostrándolo en una ventana."},
        {group(QStringLiteral("tumblerd"), HelperKind::quickLook),
         "The file manager is making a thumbnail or showing a preview of it.",
         "El gestor de archivos está creando una miniatura o mostrando una previsualización."},
        {group(QStringLiteral("tracker-miner-fs-3"), HelperKind::spotlight),
         "The desktop’s file indexer is reading it so you can search it.",
         "El indexador de archivos del escritorio lo está leyendo para que puedas buscarlo."},
        {group(QStringLiteral("backupd"), HelperKind::timeMachine), "Time Machine is backing it up.",
         "Time Machine está haciendo una copia de seguridad."},
        {group(QStringLiteral("gvfsd-gphoto2"), HelperKind::mediaAnalysis),
         "A photo or camera service is reading it.", "Un servicio de fotos o de cámaras lo está leyendo."},
        {group(QStringLiteral("fsck"), HelperKind::diskCheck), "The system is checking the disk it’s on.",
         "El sistema está comprobando el disco en el que está."},
        {group(QStringLiteral("lsd"), HelperKind::fileService), "A system file service is working with it.",
         "Un servicio de archivos del sistema está trabajando con él."},
        {group(QStringLiteral("XProtect"), HelperKind::securityScan), "A malware scan is reading it.",
         "Un análisis antimalware lo está leyendo."},
        {group(QStringLiteral("bash"), HelperKind::shell, {folder}), "A terminal window is open in 2024.",
         "Hay una ventana de terminal abierta en 2024."},
        {group(QStringLiteral("bash"), HelperKind::shell), "A terminal window is open in .",
         "Hay una ventana de terminal abierta en ."},
        {group(QStringLiteral("Ed"), HelperKind::app, {open("/home/ana/Photos/a.jpg"), running}), "Ed is running from it.",
         "Ed se está ejecutando desde ahí."},
        {group(QStringLiteral("Ed"), HelperKind::commandLine, {folder}), "Ed is working in 2024.",
         "Ed está trabajando en 2024."},
        {group(QStringLiteral("Ed"), HelperKind::app), "Ed is working in .", "Ed está trabajando en ."},
        {group(QStringLiteral("Ed"), HelperKind::app, {folder, open("/home/ana/Docs/report.pdf", true)}),
         "Ed is saving to report.pdf.", "Ed está guardando en report.pdf."},
        {group(QStringLiteral("Ed"), HelperKind::cloudSync, {open("/home/ana/Photos/2024/a.jpg")}),
         "Ed has 2024/a.jpg open.", "Ed tiene 2024/a.jpg abierto."},
        {group(QStringLiteral("Ed"), HelperKind::app, {mapped}), "Ed has lib.so open.", "Ed tiene lib.so abierto."},
        {group(QStringLiteral("Ed"), HelperKind::app, {open("/home/ana/Photos/a.jpg"), open("/home/ana/Photos/b.jpg")}),
         "Ed has 2 files open in it.", "Ed tiene 2 archivos abiertos ahí."},
        {group(QStringLiteral("Ed"), HelperKind::app,
               {open("/home/ana/Photos/a.jpg"), open("/home/ana/Photos/b.jpg", true), mapped}),
         "Ed has 3 files open in it and is saving to one.", "Ed tiene 3 archivos abiertos ahí y está guardando en uno."},
    };
    for (const Case& c : cases) {
        // The targets are passed along because held paths are named relative to them: the folder
        // hold on /home/ana/Photos/2024 reads “2024”.
        EXPECT_EQ(LookupWords::explanation(c.group, lookedUp), u(c.english));
    }
    const SpanishWords spanish;
    for (const Case& c : cases) {
        EXPECT_EQ(LookupWords::explanation(c.group, lookedUp), u(c.spanish));
    }
}

// heldBySystem is decisive before the kind is looked at. The app row appears with both values:
// false gives the advice to save and quit, true gives the same text as a system file service, so a
// user is never told to quit something the system runs.
TEST(LookupWords, adviceFollowsTheKindUnlessTheSystemHoldsIt) {
    struct Case {
        HelperKind kind;
        bool heldBySystem;
        const char* english;
        const char* spanish;
    };
    const Case cases[] = {
        {HelperKind::app, false, "Save your work and close it there, or quit the app.",
         "Guarda tu trabajo y ciérralo allí, o cierra la app."},
        {HelperKind::finder, false, "Wait for any copy to finish, or close the file manager window showing it.",
         "Espera a que termine cualquier copia, o cierra la ventana del gestor de archivos que lo muestra."},
        {HelperKind::cloudSync, false, "Pause syncing, or wait for it to finish.",
         "Pausa la sincronización, o espera a que termine."},
        {HelperKind::shell, false, "In that window, type cd ~ and press Enter, or close the window.",
         "En esa ventana, escribe cd ~ y pulsa Intro, o cierra la ventana."},
        {HelperKind::commandLine, false, "Stop it (Ctrl+C in its terminal window), or stop it from here.",
         "Detenlo (Ctrl+C en su ventana de terminal), o detenlo desde aquí."},
        {HelperKind::spotlight, false, "Wait a few seconds, then check again.",
         "Espera unos segundos y vuelve a comprobarlo."},
        {HelperKind::securityScan, false, "Wait a few seconds, then check again.",
         "Espera unos segundos y vuelve a comprobarlo."},
        {HelperKind::fileService, true,
         "Dockhaven never quits the system’s own services. They usually let go within a few seconds; check "
         "again in a "
         "moment.",
         "Dockhaven nunca cierra los servicios propios del sistema. Suelen soltarlo en unos segundos; vuelve "
         "a "
         "comprobarlo en un momento."},
        {HelperKind::app, true,
         "Dockhaven never quits the system’s own services. They usually let go within a few seconds; check "
         "again in a "
         "moment.",
         "Dockhaven nunca cierra los servicios propios del sistema. Suelen soltarlo en unos segundos; vuelve "
         "a "
         "comprobarlo en un momento."},
    };
    for (const Case& c : cases) {
        // The name “Ed” is there only because advice takes a group; no expected text contains it.
        EXPECT_EQ(LookupWords::advice(group(QStringLiteral("Ed"), c.kind), c.heldBySystem), u(c.english));
    }
    const SpanishWords spanish;
    for (const Case& c : cases) {
        EXPECT_EQ(LookupWords::advice(group(QStringLiteral("Ed"), c.kind), c.heldBySystem), u(c.spanish));
    }
}

TEST(LookupWords, eachHoldHasItsWord) {
    // A lambda, so that the words are looked up again on each call. A list filled once would keep
    // the English words and the Spanish comparison would fail. The writing flag is varied for
    // openFile alone, where it changes “Open” to “Writing”.
    const auto words = [] {
        return QStringList{LookupWords::word(HoldKind::openFile, false), LookupWords::word(HoldKind::openFile, true),
                           LookupWords::word(HoldKind::currentFolder, false),
                           LookupWords::word(HoldKind::runningFrom, false),
                           LookupWords::word(HoldKind::mappedFile, false)};
    };
    EXPECT_EQ(words(), (QStringList{u("Open"), u("Writing"), u("Working in"), u("Running"), u("Still reading")}));
    const SpanishWords spanish;
    EXPECT_EQ(words(), (QStringList{u("Abierto"), u("Escribiendo"), u("Trabajando en"), u("En ejecución"),
                                    u("Aún leyendo")}));
}

// Names of programs and files come from outside and must reach the sentence unchanged. Filling a
// text with chained QString::arg calls would break this, for instance: a “%1” inside the first
// name would be replaced by the next argument.
TEST(LookupWords, outsideNamesAppearAsTheyAre) {
    for (const QString& name : hostileNames()) {
        // The trace takes just the first 20 characters, which keeps the failure output readable
        // for a long name.
        SCOPED_TRACE(name.left(20).toStdString());
        EXPECT_EQ(LookupWords::inUseSentence(result({group(name, HelperKind::app)})), u("In use by ") + name + u("."));
        // A slash splits a name into several path parts, so the last part would no longer equal
        // the whole name. Such names are checked only as a group name, above, where no path is
        // involved.
        if (!name.contains(u'/')) {
            const HolderGroup holding = group(name, HelperKind::commandLine, {open("/home/ana/Photos/x")});
            // open takes a C string, so the group is first built with the path ending in x, and
            // the QString path is then written into a copy.
            HolderGroup named = holding;
            named.holders.first().holds.first().path = u("/home/ana/Photos/") + name;
            // The name is expected twice: once as the program, once as the held file relative to
            // /home/ana/Photos. Neither may disturb the other.
            EXPECT_EQ(LookupWords::explanation(named, lookedUp), name + u(" has ") + name + u(" open."));
            EXPECT_EQ(LookupWords::targetLabel(result({}, {target(u("/home/ana/") + name, false)})), name);
        }
    }
}

// onFilesPage matters only where the file manager has no action to offer. Then the text points to
// the drop zone: “here” if the user is already on that page, otherwise “on the Files page”. The
// gnomeFiles rows expect one text for both values. Its action sits in a Scripts submenu, whereas
// nemo and dolphin share a text without that step.
TEST(LookupWords, theFileManagerHintNamesWhereTheActionIsOrTheDropZone) {
    struct Case {
        Platform::FileManager fileManager;
        bool onFilesPage;
        const char* english;
        const char* spanish;
    };
    const Case cases[] = {
        {Platform::FileManager::gnomeFiles, true,
         "In Files: right-click it, then Scripts ▸ What’s Using This?",
         "En Archivos: haz clic derecho en él y luego Scripts ▸ ¿Qué lo está usando?"},
        {Platform::FileManager::gnomeFiles, false,
         "In Files: right-click it, then Scripts ▸ What’s Using This?",
         "En Archivos: haz clic derecho en él y luego Scripts ▸ ¿Qué lo está usando?"},
        {Platform::FileManager::nemo, true, "In the file manager: right-click it, then What’s Using This?",
         "En el gestor de archivos: haz clic derecho en él y luego ¿Qué lo está usando?"},
        {Platform::FileManager::dolphin, false,
         "In the file manager: right-click it, then What’s Using This?",
         "En el gestor de archivos: haz clic derecho en él y luego ¿Qué lo está usando?"},
        {Platform::FileManager::other, true,
         "Your file manager has no What’s Using This? action: drop the file or folder here.",
         "Tu gestor de archivos no tiene la acción ¿Qué lo está usando?: suelta aquí el archivo o la "
         "carpeta."},
        {Platform::FileManager::other, false,
         "Your file manager has no What’s Using This? action: drop the file or folder on the Files page.",
         "Tu gestor de archivos no tiene la acción ¿Qué lo está usando?: suelta el archivo o la carpeta en "
         "la "
         "página Archivos."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookupWords::fileManagerHint(c.fileManager, c.onFilesPage), QString::fromUtf8(c.english));
    }
    const SpanishWords spanish;
    for (const Case& c : cases) {
        EXPECT_EQ(LookupWords::fileManagerHint(c.fileManager, c.onFilesPage), QString::fromUtf8(c.spanish));
    }
}

TEST(LookupWords, theFileManagerIsKnownByItsDesktopEntry) {
    // Two different ids must give gnomeFiles, so comparing with a single id is not enough. The
    // ending doesn't decide either: caja-folder-handler.desktop ends like the Nautilus handler but
    // belongs to other. An empty id also gives other, which leads to the drop-zone hint instead of
    // an action that may not exist.
    const std::pair<const char*, Platform::FileManager> entries[] = {
        {"org.gnome.Nautilus.desktop", Platform::FileManager::gnomeFiles},
        {"nautilus-folder-handler.desktop", Platform::FileManager::gnomeFiles},
        {"nemo.desktop", Platform::FileManager::nemo},
        {"org.kde.dolphin.desktop", Platform::FileManager::dolphin},
        {"thunar.desktop", Platform::FileManager::other},
        {"caja-folder-handler.desktop", Platform::FileManager::other},
        {"pcmanfm.desktop", Platform::FileManager::other},
        {"", Platform::FileManager::other},
    };
    for (const auto& [id, manager] : entries) {
        EXPECT_EQ(Platform::fileManagerOfEntry(QString::fromUtf8(id)), manager) << id;
    }
}
