<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Dockhaven</name>
    <message>
        <source>Done.</source>
        <translation>Hecho.</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>Empezando…</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Stop after this file; what’s copied stays, the rest are copied next time</source>
        <translation>Detener tras este archivo; lo copiado se queda y el resto se copia la próxima vez</translation>
    </message>
    <message>
        <source>Copy progress</source>
        <translation>Progreso de la copia</translation>
    </message>
    <message>
        <source>Rule job</source>
        <translation>Tarea de la regla</translation>
    </message>
    <message>
        <source>A small panel offers Open in File Manager and whichever of the steps below are set up. It doesn’t take you out of the app you’re in.</source>
        <translation>Un pequeño panel ofrece Abrir en el gestor de archivos y los pasos de abajo que estén configurados. No te saca de la app en la que estás.</translation>
    </message>
    <message>
        <source>The steps that are on run by themselves, in this order, each time the drive is connected.</source>
        <translation>Los pasos activados se hacen solos, en este orden, cada vez que se conecta la unidad.</translation>
    </message>
    <message>
        <source>Dockhaven leaves this drive alone when it’s connected. It still shows in the drive list.</source>
        <translation>Dockhaven no toca esta unidad cuando se conecta. Sigue apareciendo en la lista de unidades.</translation>
    </message>
    <message>
        <source>Exactly as it’s named in the shortcuts folder, %@. It gets the drive’s folder as its input.</source>
        <translation>Exactamente como se llama en la carpeta de atajos, %@. Recibe la carpeta de la unidad como entrada.</translation>
    </message>
    <message>
        <source>Connected now</source>
        <translation>Conectada ahora</translation>
    </message>
    <message>
        <source>Last connected %@</source>
        <translation>Última conexión: %@</translation>
    </message>
    <message>
        <source>Do this drive’s steps now</source>
        <translation>Hacer ahora los pasos de esta unidad</translation>
    </message>
    <message>
        <source>Connect the drive to run its steps</source>
        <translation>Conecta la unidad para hacer sus pasos</translation>
    </message>
    <message>
        <source>Steps</source>
        <translation>Pasos</translation>
    </message>
    <message>
        <source>Choices and steps</source>
        <translation>Opciones y pasos</translation>
    </message>
    <message>
        <source>No folder chosen</source>
        <translation>Ninguna carpeta elegida</translation>
    </message>
    <message>
        <source>No app chosen</source>
        <translation>Ninguna app elegida</translation>
    </message>
    <message>
        <source>Last copy, %@: %@</source>
        <translation>Última copia, %@: %@</translation>
    </message>
    <message>
        <source>Choose the folder new files from %@ are copied to.</source>
        <translation>Elige la carpeta a la que se copian los archivos nuevos de %@.</translation>
    </message>
    <message>
        <source>Choose the app to open when %@ is connected.</source>
        <translation>Elige la app que se abre cuando se conecta %@.</translation>
    </message>
    <message>
        <source>Forget %@?</source>
        <translation>¿Olvidar %@?</translation>
    </message>
    <message>
        <source>Run Now</source>
        <translation>Ejecutar ahora</translation>
    </message>
    <message>
        <source>Forget Drive…</source>
        <translation>Olvidar unidad…</translation>
    </message>
    <message>
        <source>When it’s connected</source>
        <translation>Cuando se conecta</translation>
    </message>
    <message>
        <source>Copy new files to a folder</source>
        <translation>Copiar archivos nuevos a una carpeta</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Elegir…</translation>
    </message>
    <message>
        <source>Only files ending in</source>
        <translation>Solo archivos que terminan en</translation>
    </message>
    <message>
        <source>every file</source>
        <translation>todos los archivos</translation>
    </message>
    <message>
        <source>Only files that weren’t copied before, in the drive’s own folders. Hidden files (like ._ files) are skipped. Nothing on the drive is changed or deleted.</source>
        <translation>Solo archivos que no se copiaron antes, en las carpetas de la propia unidad. Los archivos ocultos (como los ._) se omiten. En la unidad no se cambia ni se borra nada.</translation>
    </message>
    <message>
        <source>Forget Copied Files</source>
        <translation>Olvidar archivos copiados</translation>
    </message>
    <message>
        <source>The next copy takes every file again (files already in the folder are still skipped)</source>
        <translation>La próxima copia vuelve a tomar todos los archivos (los que ya están en la carpeta se siguen omitiendo)</translation>
    </message>
    <message>
        <source>Open an app</source>
        <translation>Abrir una app</translation>
    </message>
    <message>
        <source>Run a Shortcut</source>
        <translation>Ejecutar un atajo</translation>
    </message>
    <message>
        <source>Shortcut name</source>
        <translation>Nombre del atajo</translation>
    </message>
    <message>
        <source>Eject when done</source>
        <translation>Expulsar al terminar</translation>
    </message>
    <message>
        <source>After the copy and the Shortcut finish, Dockhaven ejects the drive, the same as the Eject button. Never after a copy that failed or stopped.</source>
        <translation>Cuando terminan la copia y el atajo, Dockhaven expulsa la unidad, igual que el botón Expulsar. Nunca después de una copia que falló o se detuvo.</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Elegir</translation>
    </message>
    <message>
        <source>Its rule and the list of files already copied from it are removed. Nothing on the drive or in your folders changes. It shows up again the next time it’s connected.</source>
        <translation>Se eliminan su regla y la lista de archivos ya copiados de ella. No cambia nada en la unidad ni en tus carpetas. Vuelve a aparecer la próxima vez que se conecte.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Forget Drive</source>
        <translation>Olvidar unidad</translation>
    </message>
    <message>
        <source>Drive Rules</source>
        <translation>Reglas de unidades</translation>
    </message>
    <message>
        <source>Drive rules</source>
        <translation>Reglas de unidades</translation>
    </message>
    <message>
        <source>Paused: nothing happens when a drive is connected.</source>
        <translation>En pausa: no pasa nada cuando se conecta una unidad.</translation>
    </message>
    <message>
        <source>When a drive or card is connected, Dockhaven asks or does what you set.</source>
        <translation>Cuando se conecta una unidad o tarjeta, Dockhaven pregunta o hace lo que configuraste.</translation>
    </message>
    <message>
        <source>New drives</source>
        <translation>Unidades nuevas</translation>
    </message>
    <message>
        <source>Drives Dockhaven has seen</source>
        <translation>Unidades que Dockhaven ha visto</translation>
    </message>
    <message>
        <source>No drives yet</source>
        <translation>Aún no hay unidades</translation>
    </message>
    <message>
        <source>Connect a drive or card and it shows up here. Then choose what happens each time it’s connected: ask, open it in the file manager, copy its new files to a folder, open an app or run a Shortcut, and eject when done.</source>
        <translation>Conecta una unidad o tarjeta y aparecerá aquí. Luego elige qué pasa cada vez que se conecta: preguntar, abrirla en el gestor de archivos, copiar sus archivos nuevos a una carpeta, abrir una app o ejecutar un atajo, y expulsarla al terminar.</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>Trabajando</translation>
    </message>
</context>
</TS>
