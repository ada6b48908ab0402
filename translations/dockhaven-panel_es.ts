<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Dockhaven</name>
    <message>
        <source>How Dockhaven finds what’s using a drive</source>
        <translation>Cómo averigua Dockhaven qué está usando una unidad</translation>
    </message>
    <message>
        <source>Dockhaven looks at every one of your own processes, the way the lsof command does: files open on the drive, a current folder on it (a terminal window after cd), a program started from it, and files mapped into memory. It matches on the drive itself, so files reached through links count too. It takes a fraction of a second and changes nothing.</source>
        <translation>Dockhaven revisa cada uno de tus propios procesos, como hace la orden lsof: archivos abiertos en la unidad, una carpeta actual en ella (una ventana de terminal después de cd), un programa iniciado desde ella y archivos asignados en memoria. Compara con la propia unidad, así que también cuentan los archivos a los que se llega mediante enlaces. Tarda una fracción de segundo y no cambia nada.</translation>
    </message>
    <message>
        <source>What it can’t see</source>
        <translation>Lo que no puede ver</translation>
    </message>
    <message>
        <source>The system’s background services (file indexers, the desktop’s volume monitor and others) run as the system, and without an administrator no app, this one included, can look inside them. When nothing of yours holds a drive but the system still refuses, Dockhaven says a system service is using it, names it when the system does, and tries once more after a moment; these services usually let go within seconds.</source>
        <translation>Los servicios en segundo plano del sistema (indexadores de archivos, el monitor de volúmenes del escritorio y otros) se ejecutan como el sistema y, sin un administrador, ninguna app, tampoco esta, puede mirar dentro de ellos. Cuando nada tuyo retiene una unidad pero el sistema aún se niega, Dockhaven indica que un servicio del sistema la está usando, lo nombra cuando el sistema lo hace y vuelve a intentarlo al cabo de un momento; estos servicios suelen soltarla en pocos segundos.</translation>
    </message>
    <message>
        <source>Eject and Quit and Eject</source>
        <translation>Expulsar y Salir y expulsar</translation>
    </message>
    <message>
        <source>Eject never touches a drive your apps are using; you get the list instead. Quit and Eject asks those apps to quit, the same as closing their windows, so an app with unsaved work asks first; if one is still open after about 10 seconds, Dockhaven brings it to the front and waits. An app that cannot be asked politely is not offered Quit. Command-line programs are stopped only when you tick them; system services, the file manager and other people’s processes are never quit.</source>
        <translation>Expulsar nunca toca una unidad que tus apps están usando; en su lugar recibes la lista. Salir y expulsar pide a esas apps que salgan, igual que al cerrar sus ventanas, así que una app con trabajo sin guardar pregunta antes; si alguna sigue abierta tras unos 10 segundos, Dockhaven la trae al frente y espera. A una app a la que no se le puede pedir con cortesía no se le ofrece Salir. Los programas de línea de órdenes solo se detienen cuando los marcas; los servicios del sistema, el gestor de archivos y los procesos de otras personas nunca se cierran.</translation>
    </message>
    <message>
        <source>What’s using a file or folder</source>
        <translation>Qué está usando un archivo o una carpeta</translation>
    </message>
    <message>
        <source>When a file won’t move, rename or leave the Trash because it is in use, open the Files page and drop it there (or choose it); Dockhaven lists every app and program of yours that has it open, works in it or runs from it, grouped by app, with the files each holds; folders are checked with everything inside them. Quit asks one app to quit, the same as closing its windows; command-line programs are stopped only after you confirm.</source>
        <translation>Cuando un archivo no se deja mover, renombrar ni sacar de la Papelera porque está en uso, abre la página Archivos y suéltalo allí (o elígelo); Dockhaven muestra cada app y programa tuyo que lo tiene abierto, trabaja en él o se ejecuta desde él, agrupados por app, con los archivos que retiene cada uno; las carpetas se revisan con todo lo que contienen. Salir pide a una app que salga, igual que al cerrar sus ventanas; los programas de línea de órdenes solo se detienen después de que lo confirmes.</translation>
    </message>
    <message>
        <source>Drive rules</source>
        <translation>Reglas de unidades</translation>
    </message>
    <message>
        <source>Choose what happens when a drive or card is connected: on the Rules page pick a drive and choose Ask each time (a small panel offers Open in File Manager and the steps set up), Do these steps, or Do nothing. The steps: copy the files that were not copied before to a folder (optionally only certain endings, such as jpg or gcode.3mf), open an app, run a shortcut by name (a program of that name in the shortcuts folder of dockhaven-shortcuts) with the drive as its input, and eject when done. Nothing on the drive is changed or deleted, and hidden files such as .Trash-1000 are skipped. Disk images and network shares never trigger rules. The switch at the top of the Rules page pauses every rule.</source>
        <translation>Elige qué ocurre cuando se conecta una unidad o una tarjeta: en la página Reglas elige una unidad y escoge Preguntar cada vez (un pequeño panel ofrece Abrir en el gestor de archivos y los pasos configurados), Hacer estos pasos o No hacer nada. Los pasos: copiar a una carpeta los archivos que no se copiaron antes (si quieres, solo ciertas terminaciones, como jpg o gcode.3mf), abrir una app, ejecutar un atajo por su nombre (un programa con ese nombre en la carpeta de atajos de dockhaven-shortcuts) con la unidad como entrada, y expulsar al terminar. No se cambia ni se borra nada en la unidad, y se omiten los archivos ocultos como .Trash-1000. Las imágenes de disco y las carpetas compartidas de red nunca activan reglas. El interruptor de la parte superior de la página Reglas pausa todas las reglas.</translation>
    </message>
    <message>
        <source>Force Eject</source>
        <translation>Forzar expulsión</translation>
    </message>
    <message>
        <source>The last resort, behind a warning. The system unmounts the drive even though something is using it, and open files can lose changes or be damaged. Dockhaven never forces anything on its own.</source>
        <translation>El último recurso, tras una advertencia. El sistema desmonta la unidad aunque algo la esté usando, y los archivos abiertos pueden perder cambios o dañarse. Dockhaven nunca fuerza nada por su cuenta.</translation>
    </message>
    <message>
        <source>Time Machine</source>
        <translation>Time Machine</translation>
    </message>
    <message>
        <source>Where Time Machine’s tool (tmutil) is installed and backing up to a drive, Dockhaven says so; it can wait for the backup to finish and then eject, or ask Time Machine to stop the backup (which finishes the next time it runs). Without it, no drive is ever shown as backing up.</source>
        <translation>Donde está instalada la herramienta de Time Machine (tmutil) y hace una copia de seguridad en una unidad, Dockhaven lo indica; puede esperar a que termine la copia y después expulsar, o pedir a Time Machine que la detenga (terminará la próxima vez que se ejecute). Sin ella, ninguna unidad se muestra nunca haciendo una copia de seguridad.</translation>
    </message>
    <message>
        <source>Eject All, the shortcut and automation</source>
        <translation>Expulsar todo, el atajo y la automatización</translation>
    </message>
    <message>
        <source>Eject All ejects every drive, one after another, and lists the result for each. Where the desktop lets Dockhaven have it, Ctrl+Alt+Super+E (or the key the desktop gives it instead, named in Settings) does it from any app; elsewhere, Settings says so, and the command dockhaven eject-all can be given a key in your desktop’s keyboard settings. From a terminal or a script, use dockhaven eject-all or dockhaven eject NAME. Links: dockhaven://eject-all, dockhaven://eject?drive=Name, dockhaven://check?drive=Name.</source>
        <translation>Expulsar todo expulsa todas las unidades, una tras otra, y muestra el resultado de cada una. Donde el escritorio se lo permite a Dockhaven, Ctrl+Alt+Super+E (o la tecla que el escritorio le dé en su lugar, indicada en Ajustes) lo hace desde cualquier app; donde no, Ajustes lo indica, y puedes asignar una tecla al comando dockhaven eject-all en la configuración de teclado de tu escritorio. Desde una terminal o un script, usa dockhaven eject-all o dockhaven eject NOMBRE. Enlaces: dockhaven://eject-all, dockhaven://eject?drive=Nombre, dockhaven://check?drive=Nombre.</translation>
    </message>
    <message>
        <source>Disk images and network shares</source>
        <translation>Imágenes de disco y carpetas compartidas de red</translation>
    </message>
    <message>
        <source>They’re hidden at first. Turn them on in Settings › General.</source>
        <translation>Al principio están ocultas. Actívalas en Ajustes › General.</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Privacidad</translation>
    </message>
    <message>
        <source>Dockhaven reads process and file names, never file contents, and keeps only its eject history and drive rules on this computer. Drive rules copy files only when you set them to, to the folder you choose. It goes online only for updates and for downloading the list of the maker’s other apps when you open it (at most once a day; the same file for everyone).</source>
        <translation>Dockhaven lee nombres de procesos y de archivos, nunca su contenido, y solo guarda en este ordenador su historial de expulsiones y las reglas de unidades. Las reglas de unidades copian archivos solo cuando tú las configuras para ello, a la carpeta que elijas. Solo se conecta a internet para las actualizaciones y para descargar la lista de las otras apps del fabricante cuando la abres (como mucho una vez al día; el mismo archivo para todos).</translation>
    </message>
    <message>
        <source>Email Support</source>
        <translation>Escribir a soporte</translation>
    </message>
    <message>
        <source>Dockhaven on the Web</source>
        <translation>Dockhaven en la web</translation>
    </message>
    <message>
        <source>Dockhaven Help</source>
        <translation>Ayuda de Dockhaven</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>Empezando…</translation>
    </message>
    <message>
        <source>No drives connected</source>
        <translation>No hay unidades conectadas</translation>
    </message>
    <message>
        <source>Connected: %lld · need you: %lld</source>
        <translation>Conectadas: %lld · te necesitan: %lld</translation>
    </message>
    <message>
        <source>Connected: %lld · all ready</source>
        <translation>Conectadas: %lld · todas listas</translation>
    </message>
    <message>
        <source>Eject All</source>
        <translation>Expulsar todo</translation>
    </message>
    <message>
        <source>Drive rules are paused</source>
        <translation>Las reglas de unidades están en pausa</translation>
    </message>
    <message>
        <source>What happens when a drive is connected</source>
        <translation>Qué ocurre cuando se conecta una unidad</translation>
    </message>
    <message>
        <source>No external drives</source>
        <translation>No hay unidades externas</translation>
    </message>
    <message>
        <source>Plug in a drive, card or stick and it shows up here with what, if anything, is using it.</source>
        <translation>Conecta una unidad, una tarjeta o un lápiz y aparecerá aquí con lo que la esté usando, si hay algo.</translation>
    </message>
    <message>
        <source>Disk images and network shares are hidden; turn them on in Settings.</source>
        <translation>Las imágenes de disco y las carpetas compartidas de red están ocultas; actívalas en Ajustes.</translation>
    </message>
    <message>
        <source>Check the drives again</source>
        <translation>Volver a comprobar las unidades</translation>
    </message>
    <message>
        <source>Ejects every drive, one after another</source>
        <translation>Expulsa todas las unidades, una tras otra</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Copy progress</source>
        <translation>Progreso de la copia</translation>
    </message>
    <message>
        <source>What’s using a file or folder?</source>
        <translation>¿Qué está usando un archivo o una carpeta?</translation>
    </message>
    <message>
        <source>Open Dockhaven</source>
        <translation>Abrir Dockhaven</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Ajustes…</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Más</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Buscar actualizaciones…</translation>
    </message>
    <message>
        <source>About Dockhaven</source>
        <translation>Acerca de Dockhaven</translation>
    </message>
    <message>
        <source>Quit Dockhaven</source>
        <translation>Salir de Dockhaven</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>Acerca de %@</translation>
    </message>
    <message>
        <source>Version %@</source>
        <translation>Versión %@</translation>
    </message>
    <message>
        <source>Names what keeps a drive from ejecting. It sees your own apps and programs; the system’s own services are explained and retried. Made by Brindlewicks.</source>
        <translation>Nombra lo que impide expulsar una unidad. Ve tus propias apps y programas; los servicios propios del sistema se explican y se reintentan. Hecho por Brindlewicks.</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Conectadas</translation>
    </message>
    <message>
        <source>Need you</source>
        <translation>Te necesitan</translation>
    </message>
    <message>
        <source>Ejected this session</source>
        <translation>Expulsadas en esta sesión</translation>
    </message>
    <message>
        <source>Needs you</source>
        <translation>Te necesita</translation>
    </message>
    <message>
        <source>Ready to eject</source>
        <translation>Listas para expulsar</translation>
    </message>
    <message>
        <source>Last Eject All</source>
        <translation>Último Expulsar todo</translation>
    </message>
    <message>
        <source>Drives</source>
        <translation>Unidades</translation>
    </message>
    <message>
        <source>%@, %@</source>
        <translation>%@, %@</translation>
    </message>
    <message>
        <source>The link form is dockhaven://whats-using?path=/path/to/file.</source>
        <translation>La forma de enlace es dockhaven://whats-using?path=/ruta/al/archivo.</translation>
    </message>
</context>
</TS>
