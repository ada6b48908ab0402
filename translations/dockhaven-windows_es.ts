<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Dockhaven</name>
    <message>
        <source>Drives</source>
        <translation>Unidades</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Archivos</translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>Reglas</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Página</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Elegir…</translation>
    </message>
    <message>
        <source>Choose a file or folder to see what’s using it</source>
        <translation>Elige un archivo o carpeta para ver qué lo está usando</translation>
    </message>
    <message>
        <source>Check Again</source>
        <translation>Volver a comprobar</translation>
    </message>
    <message>
        <source>Check the file again</source>
        <translation>Volver a comprobar el archivo</translation>
    </message>
    <message>
        <source>Check the drives again</source>
        <translation>Volver a comprobar las unidades</translation>
    </message>
    <message>
        <source>Eject All</source>
        <translation>Expulsar todo</translation>
    </message>
    <message>
        <source>Eject every drive (%@)</source>
        <translation>Expulsar todas las unidades (%@)</translation>
    </message>
    <message>
        <source>Eject attempts</source>
        <translation>Intentos de expulsión</translation>
    </message>
    <message>
        <source>Blocked</source>
        <translation>Bloqueadas</translation>
    </message>
    <message>
        <source>Repeat offenders</source>
        <translation>Reincidentes</translation>
    </message>
    <message>
        <source>No ejects yet</source>
        <translation>Aún no hay expulsiones</translation>
    </message>
    <message>
        <source>Every eject is listed here, with what blocked it, so you can see which app keeps holding your drives.</source>
        <translation>Aquí aparece cada expulsión, con lo que la bloqueó, para que veas qué app retiene tus unidades una y otra vez.</translation>
    </message>
    <message>
        <source>Blocked %lld times</source>
        <translation>Bloqueó %lld veces</translation>
    </message>
    <message>
        <source>Every attempt</source>
        <translation>Todos los intentos</translation>
    </message>
    <message>
        <source>Clear History…</source>
        <translation>Borrar historial…</translation>
    </message>
    <message>
        <source>Clear the eject history?</source>
        <translation>¿Borrar el historial de expulsiones?</translation>
    </message>
    <message>
        <source>The list of ejects and what blocked them is deleted from this computer.</source>
        <translation>La lista de expulsiones y de lo que las bloqueó se elimina de este ordenador.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Clear History</source>
        <translation>Borrar historial</translation>
    </message>
    <message>
        <source>The history wasn’t cleared: Dockhaven couldn’t write %@ (%@). The list and its file are as they were.</source>
        <translation>El historial no se ha borrado: Dockhaven no pudo escribir %@ (%@). La lista y su archivo siguen como estaban.</translation>
    </message>
    <message>
        <source>Using it</source>
        <translation>Lo usan</translation>
    </message>
    <message>
        <source>Files held</source>
        <translation>Archivos retenidos</translation>
    </message>
    <message>
        <source>Processes checked</source>
        <translation>Procesos comprobados</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Apps and programs</source>
        <translation>Apps y programas</translation>
    </message>
    <message>
        <source>System services</source>
        <translation>Servicios del sistema</translation>
    </message>
    <message>
        <source>Nothing of yours is using it</source>
        <translation>Nada tuyo lo está usando</translation>
    </message>
    <message>
        <source>No app or program of yours has it open, is working in it, or is running from it. You can move, rename or delete it.</source>
        <translation>Ninguna app o programa tuyo lo tiene abierto, trabaja en él ni se ejecuta desde él. Puedes moverlo, renombrarlo o eliminarlo.</translation>
    </message>
    <message>
        <source>Long lists are cut to the first 100 files per app (2,000 in all).</source>
        <translation>Las listas largas se cortan en los 100 primeros archivos por app (2.000 en total).</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>Comprobando…</translation>
    </message>
    <message>
        <source>Drop a file or folder to see what’s using it</source>
        <translation>Suelta un archivo o carpeta para ver qué lo está usando</translation>
    </message>
    <message>
        <source>Drop another file or folder here</source>
        <translation>Suelta aquí otro archivo o carpeta</translation>
    </message>
    <message>
        <source>What’s using this file?</source>
        <translation>¿Qué está usando este archivo?</translation>
    </message>
    <message>
        <source>Drop a file or folder here from the file manager to see which apps and programs have it open: the one stopping you from moving it, renaming it or emptying the Trash. Folders are checked with everything inside them.</source>
        <translation>Suelta aquí un archivo o carpeta desde el gestor de archivos para ver qué apps y programas lo tienen abierto: el que te impide moverlo, renombrarlo o vaciar la papelera. Las carpetas se comprueban con todo lo que contienen.</translation>
    </message>
    <message>
        <source>Choose a File or Folder…</source>
        <translation>Elegir un archivo o carpeta…</translation>
    </message>
    <message>
        <source>In the file manager: right-click it, then What’s Using This?</source>
        <translation>En el gestor de archivos: haz clic derecho en él y luego ¿Qué lo está usando?</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Comprobar</translation>
    </message>
    <message>
        <source>Choose a file or folder to see what’s using it.</source>
        <translation>Elige un archivo o carpeta para ver qué lo está usando.</translation>
    </message>
    <message>
        <source>%lld processes</source>
        <translation>%lld procesos</translation>
    </message>
    <message>
        <source>Writing</source>
        <translation>Escribiendo</translation>
    </message>
    <message>
        <source>And %lld more</source>
        <translation>Y %lld más</translation>
    </message>
    <message>
        <source>Asking it to quit…</source>
        <translation>Pidiéndole que salga…</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>Salir de %@</translation>
    </message>
    <message>
        <source>Ask it to quit, the same as closing its windows (it can ask you to save).</source>
        <translation>Pídele que salga, igual que al cerrar sus ventanas (puede preguntarte si quieres guardar).</translation>
    </message>
    <message>
        <source>Stop %@…</source>
        <translation>Detener %@…</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Mostrar</translation>
    </message>
    <message>
        <source>Show %@</source>
        <translation>Mostrar %@</translation>
    </message>
    <message>
        <source>Show the file in the file manager</source>
        <translation>Mostrar el archivo en el gestor de archivos</translation>
    </message>
    <message>
        <source>Show the file %@ is using in the file manager</source>
        <translation>Mostrar en el gestor de archivos el archivo que usa %@</translation>
    </message>
    <message>
        <source>Left alone</source>
        <translation>Se deja en paz</translation>
    </message>
    <message>
        <source>Quit %@?</source>
        <translation>¿Salir de %@?</translation>
    </message>
    <message>
        <source>Dockhaven asks %@ to quit, the same as closing its windows. If it has unsaved work it asks you first; nothing is force-quit.</source>
        <translation>Dockhaven pide a %@ que salga, igual que al cerrar sus ventanas. Si tiene trabajo sin guardar, te lo pregunta antes; no se fuerza la salida de nada.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Stop %@?</source>
        <translation>¿Detener %@?</translation>
    </message>
    <message>
        <source>Stopping a command-line program ends it at once. Unsaved work in it is lost.</source>
        <translation>Detener un programa de línea de comandos lo termina al instante. Se pierde el trabajo sin guardar.</translation>
    </message>
    <message>
        <source>It’s writing to the file right now. Stopping it now can leave that file incomplete.</source>
        <translation>Está escribiendo en el archivo ahora mismo. Si lo detienes ahora, el archivo puede quedar incompleto.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>In Files: right-click it, then Scripts ▸ What’s Using This?</source>
        <translation>En Archivos: haz clic derecho en él y luego Scripts ▸ ¿Qué lo está usando?</translation>
    </message>
    <message>
        <source>Your file manager has no What’s Using This? action: drop the file or folder here.</source>
        <translation>Tu gestor de archivos no tiene la acción ¿Qué lo está usando?: suelta aquí el archivo o la carpeta.</translation>
    </message>
    <message>
        <source>Your file manager has no What’s Using This? action: drop the file or folder on the Files page.</source>
        <translation>Tu gestor de archivos no tiene la acción ¿Qué lo está usando?: suelta el archivo o la carpeta en la página Archivos.</translation>
    </message>
    <message>
        <source>%@ can’t be used in this session: another program holds it, or the desktop doesn’t let apps take keys. To eject all from a key, add the command dockhaven eject-all as a shortcut in your desktop’s keyboard settings.</source>
        <translation>%@ no se puede usar en esta sesión: otro programa la tiene, o el escritorio no deja que las apps tomen teclas. Para expulsarlo todo con una tecla, añade el comando dockhaven eject-all como atajo en la configuración de teclado de tu escritorio.</translation>
    </message>
    <message>
        <source>Eject every drive</source>
        <translation>Expulsar todas las unidades</translation>
    </message>
</context>
</TS>
