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
        <source>Only files that weren’t copied before, in the drive’s own folders. Hidden files (like .Trash-1000) are skipped. Nothing on the drive is changed or deleted.</source>
        <translation>Solo archivos que no se copiaron antes, en las carpetas de la propia unidad. Los archivos ocultos (como .Trash-1000) se omiten. En la unidad no se cambia ni se borra nada.</translation>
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
    <message>
        <source>Dockhaven Settings</source>
        <translation>Ajustes de Dockhaven</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Automation</source>
        <translation>Automatización</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Privacidad</translation>
    </message>
    <message>
        <source>More Apps</source>
        <translation>Más apps</translation>
    </message>
    <message>
        <source>Open Dockhaven when you log in</source>
        <translation>Abrir Dockhaven al iniciar sesión</translation>
    </message>
    <message>
        <source>Drives</source>
        <translation>Unidades</translation>
    </message>
    <message>
        <source>Show disk images (.iso, .img)</source>
        <translation>Mostrar imágenes de disco (.iso, .img)</translation>
    </message>
    <message>
        <source>Show network shares</source>
        <translation>Mostrar recursos compartidos de red</translation>
    </message>
    <message>
        <source>External drives, cards and sticks always show. This computer’s own disks never do.</source>
        <translation>Las unidades externas, tarjetas y memorias siempre aparecen. Los discos propios de este ordenador, nunca.</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation>Teclado</translation>
    </message>
    <message>
        <source>Eject All with %@ from any app</source>
        <translation>Expulsar todo con %@ desde cualquier app</translation>
    </message>
    <message>
        <source>Eject All with a keyboard shortcut from any app</source>
        <translation>Expulsar todo con un atajo de teclado desde cualquier app</translation>
    </message>
    <message>
        <source>Links for launchers, Stream Deck and scripts</source>
        <translation>Enlaces para lanzadores, Stream Deck y scripts</translation>
    </message>
    <message>
        <source>Ejects every drive</source>
        <translation>Expulsa todas las unidades</translation>
    </message>
    <message>
        <source>Ejects one drive by name</source>
        <translation>Expulsa una unidad por su nombre</translation>
    </message>
    <message>
        <source>Shows what’s using a drive</source>
        <translation>Muestra qué está usando una unidad</translation>
    </message>
    <message>
        <source>Shows what’s using a file or folder</source>
        <translation>Muestra qué está usando un archivo o una carpeta</translation>
    </message>
    <message>
        <source>Copy %@</source>
        <translation>Copiar %@</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>From a terminal or a script: dockhaven eject-all, or dockhaven eject NAME. Other programs can call EjectAllDrives and EjectDrive of com.qorvel72.dockhaven.Actions on the session bus.</source>
        <translation>Desde un terminal o un script: dockhaven eject-all, o dockhaven eject NOMBRE. Otros programas pueden llamar a EjectAllDrives y EjectDrive de com.qorvel72.dockhaven.Actions en el bus de sesión.</translation>
    </message>
    <message>
        <source>File Manager</source>
        <translation>Gestor de archivos</translation>
    </message>
    <message>
        <source>Right-click a file or folder in the file manager, then What’s Using This? (in Files, under Scripts).</source>
        <translation>Haz clic derecho en un archivo o una carpeta en el gestor de archivos y elige ¿Qué está usando esto? (en Archivos, dentro de Scripts).</translation>
    </message>
    <message>
        <source>Dockhaven adds the action to Files, Nemo and Dolphin. Not in the menu? Close every window of the file manager and open it again.</source>
        <translation>Dockhaven añade la acción a Archivos, Nemo y Dolphin. ¿No está en el menú? Cierra todas las ventanas del gestor de archivos y vuelve a abrirlo.</translation>
    </message>
    <message>
        <source>Dockhaven looks at which of your processes have files open on a drive, using the system’s process information. It reads file names and paths, never what’s inside the files, and keeps nothing but its eject history and drive rules.</source>
        <translation>Dockhaven mira cuáles de tus procesos tienen archivos abiertos en una unidad, con la información de procesos del sistema. Lee nombres y rutas de archivos, nunca lo que hay dentro de ellos, y no guarda nada más que su historial de expulsiones y las reglas de unidades.</translation>
    </message>
    <message>
        <source>The history (drive names, dates and the names of apps that blocked an eject) is a file on this computer: %@. Clear it from the History page.</source>
        <translation>El historial (nombres de unidades, fechas y los nombres de las apps que impidieron una expulsión) es un archivo en este ordenador: %@. Bórralo desde la página Historial.</translation>
    </message>
    <message>
        <source>Drive rules keep the drives you’ve connected (name, size, kind) and what to do with each in %@, plus a list of the files already copied from each drive. Files are copied only when you set a drive to, only to the folder you choose, and nothing on the drive is changed or deleted.</source>
        <translation>Las reglas de unidades guardan las unidades que has conectado (nombre, tamaño, tipo) y qué hacer con cada una en %@, además de una lista de los archivos ya copiados de cada unidad. Los archivos solo se copian cuando lo configuras para una unidad, solo a la carpeta que eliges, y en la unidad no se cambia ni se borra nada.</translation>
    </message>
    <message>
        <source>Dockhaven goes online only to look for updates and, when you open More Apps, to download the list of the maker’s other apps from the maker’s web site, at most once a day and the same file for everyone. It needs no special permissions and never asks for an administrator password; where the system’s policy wants one to eject a drive, the system asks for it itself.</source>
        <translation>Dockhaven solo se conecta a internet para buscar actualizaciones y, cuando abres Más apps, para descargar la lista de las otras apps del fabricante desde su sitio web, como mucho una vez al día y el mismo archivo para todos. No necesita permisos especiales y nunca pide una contraseña de administrador; cuando la política del sistema quiere una para expulsar una unidad, la pide el propio sistema.</translation>
    </message>
    <message>
        <source>Welcome to Dockhaven</source>
        <translation>Te damos la bienvenida a Dockhaven</translation>
    </message>
    <message>
        <source>Find out what’s keeping a drive from ejecting.</source>
        <translation>Descubre qué impide expulsar una unidad.</translation>
    </message>
    <message>
        <source>It lives in the panel</source>
        <translation>Vive en el panel</translation>
    </message>
    <message>
        <source>Click the eject symbol in the panel to see every drive, whether it’s ready, and what’s using it.</source>
        <translation>Haz clic en el símbolo de expulsar del panel para ver cada unidad, si está lista y qué la está usando.</translation>
    </message>
    <message>
        <source>It names the app, in plain words</source>
        <translation>Nombra la app, con palabras claras</translation>
    </message>
    <message>
        <source>Which app has a file open, a terminal window sitting in a folder, a command-line program still at work, and what to do about each.</source>
        <translation>Qué app tiene un archivo abierto, una ventana de terminal situada en una carpeta, un programa de línea de órdenes que sigue trabajando, y qué hacer con cada una.</translation>
    </message>
    <message>
        <source>What it can’t see</source>
        <translation>Lo que no puede ver</translation>
    </message>
    <message>
        <source>The system’s own background services run as the system, so only the system can look inside them. When one holds a drive, Dockhaven says so and tries again for you.</source>
        <translation>Los servicios en segundo plano del propio sistema se ejecutan como el sistema, así que solo el sistema puede mirar dentro de ellos. Cuando uno retiene una unidad, Dockhaven lo dice y vuelve a intentarlo por ti.</translation>
    </message>
    <message>
        <source>No special permissions</source>
        <translation>Sin permisos especiales</translation>
    </message>
    <message>
        <source>No administrator password of its own. Apps are only ever asked to quit, the same as closing their windows, so they can ask you to save. Where the system wants a password to eject a drive, the system asks for it itself.</source>
        <translation>Sin contraseña de administrador propia. A las apps solo se les pide que salgan, igual que al cerrar sus ventanas, para que puedan pedirte que guardes. Cuando el sistema quiere una contraseña para expulsar una unidad, la pide el propio sistema.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Empezar</translation>
    </message>
    <message>
        <source>It lives in its own window</source>
        <translation>Vive en su propia ventana</translation>
    </message>
    <message>
        <source>The Dockhaven window shows every drive, whether it’s ready, and what’s using it. Open Dockhaven again to bring it back.</source>
        <translation>La ventana de Dockhaven muestra cada unidad, si está lista y qué la está usando. Vuelve a abrir Dockhaven para recuperarla.</translation>
    </message>
</context>
</TS>
