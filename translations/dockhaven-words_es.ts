<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Dockhaven</name>
    <message>
        <source>%@ KB</source>
        <translation>%@ KB</translation>
    </message>
    <message>
        <source>%@ MB</source>
        <translation>%@ MB</translation>
    </message>
    <message>
        <source>%@ GB</source>
        <translation>%@ GB</translation>
    </message>
    <message>
        <source>%@ TB</source>
        <translation>%@ TB</translation>
    </message>
    <message>
        <source>%@ PB</source>
        <translation>%@ PB</translation>
    </message>
    <message>
        <source>%@ EB</source>
        <translation>%@ EB</translation>
    </message>
    <message>
        <source>Zero KB</source>
        <translation>Cero KB</translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation>1 byte</translation>
    </message>
    <message>
        <source>%lld bytes</source>
        <translation>%lld bytes</translation>
    </message>
    <message>
        <source> and others</source>
        <translation>, entre otros</translation>
    </message>
    <message>
        <source>not allowed</source>
        <translation>no permitido</translation>
    </message>
    <message>
        <source>the drive is gone</source>
        <translation>la unidad ya no está</translation>
    </message>
    <message>
        <source>%@ is in use by %@.</source>
        <translation>%@ está en uso por %@.</translation>
    </message>
    <message>
        <source>%@ is in use: the system says %@ is using it.</source>
        <translation>%@ está en uso: el sistema dice que %@ lo está usando.</translation>
    </message>
    <message>
        <source>%@ is still in use by a system service. Try again in a moment.</source>
        <translation>%@ sigue en uso por un servicio del sistema. Vuelve a intentarlo en un momento.</translation>
    </message>
    <message>
        <source>%@ is still open on %@. It may be asking you to save.</source>
        <translation>%@ sigue abierto en %@. Puede que te esté pidiendo que guardes.</translation>
    </message>
    <message>
        <source>Time Machine is backing up to %@.</source>
        <translation>Time Machine está haciendo una copia de seguridad en %@.</translation>
    </message>
    <message>
        <source>The system couldn’t eject %@ (%@).</source>
        <translation>El sistema no ha podido expulsar %@ (%@).</translation>
    </message>
    <message>
        <source>%@ ejected. It’s safe to unplug.</source>
        <translation>%@ se ha expulsado. Ya puedes desconectarlo.</translation>
    </message>
    <message>
        <source>%@ is unmounted and safe to unplug (the system couldn’t power it off).</source>
        <translation>%@ está desmontado y ya puedes desconectarlo (el sistema no ha podido apagarlo).</translation>
    </message>
    <message>
        <source>No drives to eject.</source>
        <translation>No hay unidades que expulsar.</translation>
    </message>
    <message>
        <source>Ejected: %lld of %lld.</source>
        <translation>Expulsadas: %lld de %lld.</translation>
    </message>
    <message>
        <source>App</source>
        <translation>App</translation>
    </message>
    <message>
        <source>File manager</source>
        <translation>Gestor de archivos</translation>
    </message>
    <message>
        <source>Previews and thumbnails</source>
        <translation>Previsualizaciones y miniaturas</translation>
    </message>
    <message>
        <source>File indexing</source>
        <translation>Indexación de archivos</translation>
    </message>
    <message>
        <source>Time Machine</source>
        <translation>Time Machine</translation>
    </message>
    <message>
        <source>Photo import</source>
        <translation>Importación de fotos</translation>
    </message>
    <message>
        <source>Disk check</source>
        <translation>Comprobación del disco</translation>
    </message>
    <message>
        <source>System service</source>
        <translation>Servicio del sistema</translation>
    </message>
    <message>
        <source>Sync or backup</source>
        <translation>Sincronización o copia</translation>
    </message>
    <message>
        <source>Malware scan</source>
        <translation>Análisis antimalware</translation>
    </message>
    <message>
        <source>Terminal shell</source>
        <translation>Shell de terminal</translation>
    </message>
    <message>
        <source>Command-line program</source>
        <translation>Programa de línea de comandos</translation>
    </message>
    <message>
        <source>%@ is saving to a file on this drive.</source>
        <translation>%@ está guardando en un archivo de esta unidad.</translation>
    </message>
    <message>
        <source>%@ has a file open on this drive.</source>
        <translation>%@ tiene abierto un archivo de esta unidad.</translation>
    </message>
    <message>
        <source>The file manager is using this drive: copying files, or a window is showing it.</source>
        <translation>El gestor de archivos está usando esta unidad: copiando archivos, o una ventana la está mostrando.</translation>
    </message>
    <message>
        <source>The file manager is making thumbnails or showing a preview of files on this drive.</source>
        <translation>El gestor de archivos está creando miniaturas o mostrando una previsualización de archivos de esta unidad.</translation>
    </message>
    <message>
        <source>The desktop’s file indexer is reading this drive so you can search it.</source>
        <translation>El indexador de archivos del escritorio está leyendo esta unidad para que puedas buscar en ella.</translation>
    </message>
    <message>
        <source>Time Machine is backing up to this drive, or reading from it.</source>
        <translation>Time Machine está haciendo una copia de seguridad en esta unidad, o leyendo de ella.</translation>
    </message>
    <message>
        <source>A photo or camera service is reading this drive.</source>
        <translation>Un servicio de fotos o de cámaras está leyendo esta unidad.</translation>
    </message>
    <message>
        <source>The system is checking this drive for errors.</source>
        <translation>El sistema está comprobando si esta unidad tiene errores.</translation>
    </message>
    <message>
        <source>A system file service is still working with this drive.</source>
        <translation>Un servicio de archivos del sistema sigue trabajando con esta unidad.</translation>
    </message>
    <message>
        <source>%@ is syncing or backing up files on this drive.</source>
        <translation>%@ está sincronizando o copiando archivos de esta unidad.</translation>
    </message>
    <message>
        <source>A malware scan is reading files on this drive.</source>
        <translation>Un análisis antimalware está leyendo archivos de esta unidad.</translation>
    </message>
    <message>
        <source>A terminal window is open in a folder on this drive.</source>
        <translation>Hay una ventana de terminal abierta en una carpeta de esta unidad.</translation>
    </message>
    <message>
        <source>%@, a command-line program, is working in a folder on this drive.</source>
        <translation>%@, un programa de línea de comandos, está trabajando en una carpeta de esta unidad.</translation>
    </message>
    <message>
        <source>%@, a command-line program, has a file open on this drive.</source>
        <translation>%@, un programa de línea de comandos, tiene abierto un archivo de esta unidad.</translation>
    </message>
    <message>
        <source>Save your work and quit it, or close the file.</source>
        <translation>Guarda tu trabajo y ciérrala, o cierra el archivo.</translation>
    </message>
    <message>
        <source>Wait for any copy to finish and close file manager windows showing the drive.</source>
        <translation>Espera a que termine cualquier copia y cierra las ventanas del gestor de archivos que muestren la unidad.</translation>
    </message>
    <message>
        <source>It usually lets go in a few seconds, so Dockhaven tries again for you. To keep it off a drive you eject often, exclude the drive in your desktop’s search settings.</source>
        <translation>Suele soltarla en unos segundos, así que Dockhaven vuelve a intentarlo por ti. Para que no lea una unidad que expulsas a menudo, exclúyela en la configuración de búsqueda de tu escritorio.</translation>
    </message>
    <message>
        <source>Wait for the backup to finish, or stop it.</source>
        <translation>Espera a que termine la copia de seguridad, o detenla.</translation>
    </message>
    <message>
        <source>This stops on its own. Wait a moment and try again.</source>
        <translation>Se detiene solo. Espera un momento y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>Let the check finish. Unplugging now can damage files.</source>
        <translation>Deja que termine la comprobación. Desconectarla ahora puede dañar archivos.</translation>
    </message>
    <message>
        <source>Wait a few seconds, then try again.</source>
        <translation>Espera unos segundos y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>Pause syncing, or wait for it to finish.</source>
        <translation>Pausa la sincronización, o espera a que termine.</translation>
    </message>
    <message>
        <source>Wait for the scan to finish, then try again.</source>
        <translation>Espera a que termine el análisis y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>In that window, type cd ~ and press Enter, or close the window.</source>
        <translation>En esa ventana, escribe cd ~ y pulsa Intro, o cierra la ventana.</translation>
    </message>
    <message>
        <source>Stop it (Ctrl+C in its terminal window), or end it from here.</source>
        <translation>Detenlo (Ctrl+C en su ventana de terminal), o termínalo desde aquí.</translation>
    </message>
    <message>
        <source>Writing to %@</source>
        <translation>Escribiendo en %@</translation>
    </message>
    <message>
        <source>Has %@ open</source>
        <translation>Tiene %@ abierto</translation>
    </message>
    <message>
        <source>Working in %@</source>
        <translation>Trabajando en %@</translation>
    </message>
    <message>
        <source>Running from this drive</source>
        <translation>Ejecutándose desde esta unidad</translation>
    </message>
    <message>
        <source>Still reading %@</source>
        <translation>Aún leyendo %@</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>Comprobando…</translation>
    </message>
    <message>
        <source>Ejecting…</source>
        <translation>Expulsando…</translation>
    </message>
    <message>
        <source>Asking apps to quit…</source>
        <translation>Pidiendo a las apps que se cierren…</translation>
    </message>
    <message>
        <source>Waiting for Time Machine…</source>
        <translation>Esperando a Time Machine…</translation>
    </message>
    <message>
        <source>Stopping the backup…</source>
        <translation>Deteniendo la copia de seguridad…</translation>
    </message>
    <message>
        <source>External drive</source>
        <translation>Unidad externa</translation>
    </message>
    <message>
        <source>Memory card</source>
        <translation>Tarjeta de memoria</translation>
    </message>
    <message>
        <source>Disk image</source>
        <translation>Imagen de disco</translation>
    </message>
    <message>
        <source>Network share</source>
        <translation>Recurso de red</translation>
    </message>
    <message>
        <source>Disc</source>
        <translation>Disco</translation>
    </message>
    <message>
        <source>%@, %@ free</source>
        <translation>%@, %@ libres</translation>
    </message>
    <message>
        <source>Checked %lld of your processes. %lld system processes can only be checked by the system itself; if one of them holds the drive, Dockhaven says so when you eject.</source>
        <translation>Se han comprobado %lld de tus procesos. %lld procesos del sistema solo los puede comprobar el propio sistema; si uno de ellos retiene la unidad, Dockhaven te lo dice al expulsarla.</translation>
    </message>
    <message>
        <source>Ejected</source>
        <translation>Expulsada</translation>
    </message>
    <message>
        <source>Unmounted</source>
        <translation>Desmontada</translation>
    </message>
    <message>
        <source>In use</source>
        <translation>En uso</translation>
    </message>
    <message>
        <source>App still open</source>
        <translation>App aún abierta</translation>
    </message>
    <message>
        <source>Backing up</source>
        <translation>Copia en curso</translation>
    </message>
    <message>
        <source>Refused</source>
        <translation>Rechazada</translation>
    </message>
    <message>
        <source>Forced</source>
        <translation>Forzada</translation>
    </message>
    <message>
        <source>Nothing of yours is using it.</source>
        <translation>Nada tuyo lo está usando.</translation>
    </message>
    <message>
        <source>In use by %@ and others.</source>
        <translation>En uso por %@, entre otros.</translation>
    </message>
    <message>
        <source>In use by %@.</source>
        <translation>En uso por %@.</translation>
    </message>
    <message>
        <source>%lld items</source>
        <translation>%lld elementos</translation>
    </message>
    <message>
        <source>Checked %lld of your processes. The system doesn’t let apps look inside its own %lld system processes; if the Trash or an app still says it’s in use and nothing here has it, one of those does, and it usually lets go within a minute.</source>
        <translation>Se han comprobado %lld de tus procesos. El sistema no deja que las apps miren dentro de sus propios %lld procesos del sistema; si la Papelera o una app sigue diciendo que está en uso y aquí no lo tiene nada, lo tiene uno de esos, y suele soltarlo en menos de un minuto.</translation>
    </message>
    <message>
        <source>The file manager is using it: copying it, or showing it in a window.</source>
        <translation>El gestor de archivos lo está usando: copiándolo, o mostrándolo en una ventana.</translation>
    </message>
    <message>
        <source>The file manager is making a thumbnail or showing a preview of it.</source>
        <translation>El gestor de archivos está creando una miniatura o mostrando una previsualización.</translation>
    </message>
    <message>
        <source>The desktop’s file indexer is reading it so you can search it.</source>
        <translation>El indexador de archivos del escritorio lo está leyendo para que puedas buscarlo.</translation>
    </message>
    <message>
        <source>Time Machine is backing it up.</source>
        <translation>Time Machine está haciendo una copia de seguridad.</translation>
    </message>
    <message>
        <source>A photo or camera service is reading it.</source>
        <translation>Un servicio de fotos o de cámaras lo está leyendo.</translation>
    </message>
    <message>
        <source>The system is checking the disk it’s on.</source>
        <translation>El sistema está comprobando el disco en el que está.</translation>
    </message>
    <message>
        <source>A system file service is working with it.</source>
        <translation>Un servicio de archivos del sistema está trabajando con él.</translation>
    </message>
    <message>
        <source>A malware scan is reading it.</source>
        <translation>Un análisis antimalware lo está leyendo.</translation>
    </message>
    <message>
        <source>A terminal window is open in %@.</source>
        <translation>Hay una ventana de terminal abierta en %@.</translation>
    </message>
    <message>
        <source>%@ is running from it.</source>
        <translation>%@ se está ejecutando desde ahí.</translation>
    </message>
    <message>
        <source>%@ is working in %@.</source>
        <translation>%@ está trabajando en %@.</translation>
    </message>
    <message>
        <source>%@ is saving to %@.</source>
        <translation>%@ está guardando en %@.</translation>
    </message>
    <message>
        <source>%@ has %@ open.</source>
        <translation>%@ tiene %@ abierto.</translation>
    </message>
    <message>
        <source>%@ has %lld files open in it and is saving to one.</source>
        <translation>%@ tiene %lld archivos abiertos ahí y está guardando en uno.</translation>
    </message>
    <message>
        <source>%@ has %lld files open in it.</source>
        <translation>%@ tiene %lld archivos abiertos ahí.</translation>
    </message>
    <message>
        <source>Dockhaven never quits the system’s own services. They usually let go within a few seconds; check again in a moment.</source>
        <translation>Dockhaven nunca cierra los servicios propios del sistema. Suelen soltarlo en unos segundos; vuelve a comprobarlo en un momento.</translation>
    </message>
    <message>
        <source>Save your work and close it there, or quit the app.</source>
        <translation>Guarda tu trabajo y ciérralo allí, o cierra la app.</translation>
    </message>
    <message>
        <source>Wait for any copy to finish, or close the file manager window showing it.</source>
        <translation>Espera a que termine cualquier copia, o cierra la ventana del gestor de archivos que lo muestra.</translation>
    </message>
    <message>
        <source>Stop it (Ctrl+C in its terminal window), or stop it from here.</source>
        <translation>Detenlo (Ctrl+C en su ventana de terminal), o detenlo desde aquí.</translation>
    </message>
    <message>
        <source>Wait a few seconds, then check again.</source>
        <translation>Espera unos segundos y vuelve a comprobarlo.</translation>
    </message>
    <message>
        <source>Writing</source>
        <translation>Escribiendo</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abierto</translation>
    </message>
    <message>
        <source>Working in</source>
        <translation>Trabajando en</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>En ejecución</translation>
    </message>
    <message>
        <source>Still reading</source>
        <translation>Aún leyendo</translation>
    </message>
    <message>
        <source>Copy new files to %@</source>
        <translation>Copiar los archivos nuevos en %@</translation>
    </message>
    <message>
        <source>Open %@</source>
        <translation>Abrir %@</translation>
    </message>
    <message>
        <source>Run the Shortcut “%@”</source>
        <translation>Ejecutar el atajo «%@»</translation>
    </message>
    <message>
        <source>Open in File Manager</source>
        <translation>Abrir en el gestor de archivos</translation>
    </message>
    <message>
        <source>Eject</source>
        <translation>Expulsar</translation>
    </message>
    <message>
        <source>Copying new files…</source>
        <translation>Copiando los archivos nuevos…</translation>
    </message>
    <message>
        <source>Opening %@…</source>
        <translation>Abriendo %@…</translation>
    </message>
    <message>
        <source>Running “%@”…</source>
        <translation>Ejecutando «%@»…</translation>
    </message>
    <message>
        <source>Opening in the file manager…</source>
        <translation>Abriendo en el gestor de archivos…</translation>
    </message>
    <message>
        <source>copies new files</source>
        <translation>copia los archivos nuevos</translation>
    </message>
    <message>
        <source>opens %@</source>
        <translation>abre %@</translation>
    </message>
    <message>
        <source>runs “%@”</source>
        <translation>ejecuta «%@»</translation>
    </message>
    <message>
        <source>opens in the file manager</source>
        <translation>abre en el gestor de archivos</translation>
    </message>
    <message>
        <source>ejects when done</source>
        <translation>expulsa al terminar</translation>
    </message>
    <message>
        <source>Ask each time</source>
        <translation>Preguntar cada vez</translation>
    </message>
    <message>
        <source>Do these steps</source>
        <translation>Hacer estos pasos</translation>
    </message>
    <message>
        <source>Do nothing</source>
        <translation>No hacer nada</translation>
    </message>
    <message>
        <source>Asks each time</source>
        <translation>Pregunta cada vez</translation>
    </message>
    <message>
        <source>Does nothing</source>
        <translation>No hace nada</translation>
    </message>
    <message>
        <source>Asks each time (no steps set up yet)</source>
        <translation>Pregunta cada vez (aún no hay pasos configurados)</translation>
    </message>
    <message>
        <source>No new files to copy.</source>
        <translation>No hay archivos nuevos que copiar.</translation>
    </message>
    <message>
        <source>New files copied to %@: %lld (%@).</source>
        <translation>Archivos nuevos copiados en %@: %lld (%@).</translation>
    </message>
    <message>
        <source>The copy stopped. Files copied: %lld. The rest are copied next time.</source>
        <translation>La copia se ha detenido. Archivos copiados: %lld. El resto se copiará la próxima vez.</translation>
    </message>
    <message>
        <source>There isn’t enough free space in %@. Nothing was copied.</source>
        <translation>No hay suficiente espacio libre en %@. No se ha copiado nada.</translation>
    </message>
    <message>
        <source>Dockhaven couldn’t open the folder %@. Choose it again.</source>
        <translation>Dockhaven no ha podido abrir la carpeta %@. Vuelve a elegirla.</translation>
    </message>
    <message>
        <source>The drive was gone before the copy began.</source>
        <translation>La unidad ya no estaba cuando iba a empezar la copia.</translation>
    </message>
    <message>
        <source>The folder is on the drive itself. Choose a folder on another disk.</source>
        <translation>La carpeta está en la propia unidad. Elige una carpeta de otro disco.</translation>
    </message>
    <message>
        <source>You don’t have permission to read this drive’s files. Change its owner or permissions, then use Run Now.</source>
        <translation>No tienes permiso para leer los archivos de esta unidad. Cambia su propietario o sus permisos y luego usa Ejecutar ahora.</translation>
    </message>
    <message>
        <source>Files or folders that couldn’t be copied: %lld.</source>
        <translation>Archivos o carpetas que no se han podido copiar: %lld.</translation>
    </message>
    <message>
        <source>Ejected. It’s safe to unplug.</source>
        <translation>Expulsada. Ya puedes desconectarla.</translation>
    </message>
    <message>
        <source>%@ couldn’t be opened.</source>
        <translation>No se ha podido abrir %@.</translation>
    </message>
    <message>
        <source>The Shortcut “%@” didn’t finish.</source>
        <translation>El atajo «%@» no ha terminado.</translation>
    </message>
    <message>
        <source>It wasn’t ejected: open Dockhaven to see what’s using it.</source>
        <translation>No se ha expulsado: abre Dockhaven para ver qué la está usando.</translation>
    </message>
    <message>
        <source>Not ejected, because a step didn’t finish.</source>
        <translation>No se ha expulsado porque un paso no ha terminado.</translation>
    </message>
    <message>
        <source>Looking for new files…</source>
        <translation>Buscando archivos nuevos…</translation>
    </message>
    <message>
        <source>%lld of %lld: %@</source>
        <translation>%lld de %lld: %@</translation>
    </message>
    <message>
        <source>%lld of %lld</source>
        <translation>%lld de %lld</translation>
    </message>
    <message>
        <source>%@ of %@</source>
        <translation>%@ de %@</translation>
    </message>
    <message>
        <source>%@ runs from this drive.</source>
        <translation>%@ se ejecuta desde esta unidad.</translation>
    </message>
    <message>
        <source>%@ is working in a folder on this drive.</source>
        <translation>%@ está trabajando en una carpeta de esta unidad.</translation>
    </message>
    <message>
        <source>%@, a command-line program, runs from this drive.</source>
        <translation>%@, un programa de línea de comandos, se ejecuta desde esta unidad.</translation>
    </message>
    <message>
        <source>Save your work and quit it.</source>
        <translation>Guarda tu trabajo y ciérrala.</translation>
    </message>
    <message>
        <source>Checked %lld of your processes.</source>
        <translation>Se han comprobado %lld de tus procesos.</translation>
    </message>
    <message>
        <source>the system gave no reason</source>
        <translation>el sistema no ha dado ningún motivo</translation>
    </message>
    <message>
        <source>%@ is in use by the system. %@</source>
        <translation>%@ está en uso por el sistema. %@</translation>
    </message>
    <message>
        <source>The disk image %@ on this drive is attached as %@.</source>
        <translation>La imagen de disco %@ de esta unidad está conectada como %@.</translation>
    </message>
    <message>
        <source>The system is using %@ on this drive as swap space.</source>
        <translation>El sistema está usando %@ de esta unidad como espacio de intercambio.</translation>
    </message>
    <message>
        <source>A file system is mounted on %@, a folder on this drive.</source>
        <translation>Hay un sistema de archivos montado en %@, una carpeta de esta unidad.</translation>
    </message>
    <message>
        <source>This drive’s file system is also mounted at %@.</source>
        <translation>El sistema de archivos de esta unidad también está montado en %@.</translation>
    </message>
    <message>
        <source>Detach the disk image %@ first (udisksctl loop-delete -b %@).</source>
        <translation>Desconecta antes la imagen de disco %@ (udisksctl loop-delete -b %@).</translation>
    </message>
    <message>
        <source>Turn it off first with swapoff %@ (it needs an administrator).</source>
        <translation>Desactívalo antes con swapoff %@ (hace falta un administrador).</translation>
    </message>
    <message>
        <source>Unmount %@ first.</source>
        <translation>Desmonta antes %@.</translation>
    </message>
</context>
</TS>
