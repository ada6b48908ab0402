<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Dockhaven</name>
    <message>
        <source>The system is using it</source>
        <translation>El sistema lo está usando</translation>
    </message>
    <message>
        <source>Waiting on an app</source>
        <translation>Esperando a una app</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Force eject %@?</source>
        <translation>¿Forzar la expulsión de %@?</translation>
    </message>
    <message>
        <source>The system unmounts the drive even though something is using it. Files that are open on it can lose unsaved changes or be damaged.</source>
        <translation>El sistema desmonta la unidad aunque algo la esté usando. Los archivos abiertos en ella pueden perder cambios sin guardar o dañarse.</translation>
    </message>
    <message>
        <source>%@ is writing to the drive right now. Forcing it now is likely to damage that file.</source>
        <translation>%@ está escribiendo en la unidad ahora mismo. Forzar la expulsión ahora probablemente dañe ese archivo.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Force Eject</source>
        <translation>Forzar expulsión</translation>
    </message>
    <message>
        <source>Quit what’s using %@, then eject it?</source>
        <translation>¿Cerrar lo que usa %@ y expulsarla?</translation>
    </message>
    <message>
        <source>Dockhaven asks %@ to quit, the same as closing its windows. An app with unsaved work asks you first; nothing is force-quit.</source>
        <translation>Dockhaven pide a %@ que se cierre, igual que al cerrar sus ventanas. Una app con trabajo sin guardar te pregunta antes; no se fuerza el cierre de nada.</translation>
    </message>
    <message>
        <source>Tick the programs Dockhaven may stop. Stopping one ends it at once (a terminal window running it closes its program); unsaved work in it is lost.</source>
        <translation>Marca los programas que Dockhaven puede detener. Detener uno lo termina al instante (una ventana de terminal que lo ejecuta cierra su programa); se pierde el trabajo sin guardar en él.</translation>
    </message>
    <message>
        <source>Dockhaven can’t ask %@ to quit from here: no window of it can be reached. Save your work and quit it yourself.</source>
        <translation>Dockhaven no puede pedir a %@ que se cierre desde aquí: no alcanza ninguna de sus ventanas. Guarda tu trabajo y ciérrala tú.</translation>
    </message>
    <message>
        <source>The system’s services on the list are left alone; Dockhaven tries again after they let go.</source>
        <translation>Los servicios del sistema de la lista no se tocan; Dockhaven lo intenta de nuevo cuando la suelten.</translation>
    </message>
    <message>
        <source>Stop %@ (writing to the drive)</source>
        <translation>Detener %@ (escribe en la unidad)</translation>
    </message>
    <message>
        <source>Stop %@</source>
        <translation>Detener %@</translation>
    </message>
    <message>
        <source>Quit and Eject</source>
        <translation>Cerrar y expulsar</translation>
    </message>
    <message>
        <source>Stop the Time Machine backup to %@?</source>
        <translation>¿Detener la copia de Time Machine en %@?</translation>
    </message>
    <message>
        <source>The backup stops partway; Time Machine finishes it the next time it runs. Your earlier backups are kept.</source>
        <translation>La copia se detiene a medias; Time Machine la termina la próxima vez que se ejecute. Tus copias anteriores se conservan.</translation>
    </message>
    <message>
        <source>Stop Backup</source>
        <translation>Detener copia</translation>
    </message>
    <message>
        <source>Critical</source>
        <translation>Crítico</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>Dockhaven can’t ask it to quit or come forward here: no window of it can be reached.</source>
        <translation>Dockhaven no puede pedirle que se cierre ni traerla al frente desde aquí: no alcanza ninguna de sus ventanas.</translation>
    </message>
    <message>
        <source>Show %@</source>
        <translation>Mostrar %@</translation>
    </message>
    <message>
        <source>Show the file %@ is using in the file manager</source>
        <translation>Mostrar en el gestor de archivos el archivo que usa %@</translation>
    </message>
    <message>
        <source>Show the file in the file manager</source>
        <translation>Mostrar el archivo en el gestor de archivos</translation>
    </message>
    <message>
        <source>named by the system</source>
        <translation>nombrado por el sistema</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Mostrar</translation>
    </message>
    <message>
        <source>%@, %@</source>
        <translation>%@, %@</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Try ejecting %@ again</source>
        <translation>Intentar expulsar %@ de nuevo</translation>
    </message>
    <message>
        <source>%lld more…</source>
        <translation>%lld más…</translation>
    </message>
    <message>
        <source>Stop Waiting</source>
        <translation>Dejar de esperar</translation>
    </message>
    <message>
        <source>A system service is still using this drive. Dockhaven can’t look inside the system’s own background services (file indexers, thumbnailers and others run as the system), and the system didn’t say which one it is.</source>
        <translation>Un servicio del sistema aún usa esta unidad. Dockhaven no puede mirar dentro de los servicios en segundo plano del propio sistema (los indexadores de archivos, los generadores de miniaturas y otros se ejecutan como el sistema), y el sistema no dijo cuál es.</translation>
    </message>
    <message>
        <source>They usually let go within a few seconds. Try again in a moment.</source>
        <translation>Suelen soltarla en unos segundos. Vuelve a intentarlo en un momento.</translation>
    </message>
    <message>
        <source>%@ didn’t quit yet. It’s probably asking whether to save: Dockhaven brought it to the front. Answer it, then eject again.</source>
        <translation>%@ aún no se ha cerrado. Probablemente pregunta si guardar: Dockhaven la trajo al frente. Respóndele y vuelve a expulsar.</translation>
    </message>
    <message>
        <source>Time Machine is backing up to this drive (%lld% done).</source>
        <translation>Time Machine está haciendo una copia en esta unidad (%lld % hecho).</translation>
    </message>
    <message>
        <source>Time Machine is backing up to this drive.</source>
        <translation>Time Machine está haciendo una copia en esta unidad.</translation>
    </message>
    <message>
        <source>Wait for the backup to finish, or stop it.</source>
        <translation>Espera a que termine la copia de seguridad, o detenla.</translation>
    </message>
    <message>
        <source>Wait, Then Eject</source>
        <translation>Esperar y expulsar</translation>
    </message>
    <message>
        <source>Stop Backup…</source>
        <translation>Detener copia…</translation>
    </message>
    <message>
        <source>The system refused to eject it (%@).</source>
        <translation>El sistema se negó a expulsarla (%@).</translation>
    </message>
    <message>
        <source>Eject</source>
        <translation>Expulsar</translation>
    </message>
    <message>
        <source>Eject %@</source>
        <translation>Expulsar %@</translation>
    </message>
    <message>
        <source>Ask these apps to quit (they can ask you to save), then eject.</source>
        <translation>Pide a estas apps que se cierren (pueden preguntarte si guardar) y luego expulsa.</translation>
    </message>
    <message>
        <source>Force Eject…</source>
        <translation>Forzar expulsión…</translation>
    </message>
    <message>
        <source>Check Again</source>
        <translation>Volver a comprobar</translation>
    </message>
    <message>
        <source>More for %@</source>
        <translation>Más para %@</translation>
    </message>
</context>
</TS>
