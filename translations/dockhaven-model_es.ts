<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Dockhaven</name>
    <message>
        <source>Time Machine is stopping the backup. Try ejecting again in a moment.</source>
        <translation>Time Machine está deteniendo la copia de seguridad. Vuelve a intentar la expulsión dentro de un momento.</translation>
    </message>
    <message>
        <source>The system didn’t let Dockhaven stop the backup. Stop it from the Time Machine menu, or wait for it to finish.</source>
        <translation>El sistema no dejó que Dockhaven detuviera la copia de seguridad. Detenla desde el menú de Time Machine o espera a que termine.</translation>
    </message>
    <message>
        <source>That file or folder isn’t there any more.</source>
        <translation>Ese archivo o carpeta ya no está.</translation>
    </message>
    <message>
        <source>Some of the items aren’t there any more: %lld.</source>
        <translation>Algunos de los elementos ya no están: %lld.</translation>
    </message>
    <message>
        <source>%@ let go.</source>
        <translation>%@ lo ha soltado.</translation>
    </message>
    <message>
        <source>%@ is still open. It’s probably asking whether to save: Dockhaven brought it to the front.</source>
        <translation>%@ sigue abierto. Seguramente pregunta si quieres guardar: Dockhaven lo ha traído al frente.</translation>
    </message>
    <message>
        <source>Dockhaven couldn’t ask %@ to quit. It may have quit already.</source>
        <translation>Dockhaven no pudo pedir a %@ que saliera. Puede que ya haya salido.</translation>
    </message>
</context>
</TS>
