<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>Archive</name>
    <message>
        <source>архив не открывается</source>
        <translation>the archive does not open</translation>
    </message>
    <message>
        <source>архив обрывается посреди заголовка блока</source>
        <translation>the archive ends in the middle of a chunk header</translation>
    </message>
    <message>
        <source>архив не читается</source>
        <translation>the archive cannot be read</translation>
    </message>
    <message>
        <source>блок %1 выходит за конец архива</source>
        <translation>chunk %1 runs past the end of the archive</translation>
    </message>
    <message>
        <source>в архиве нет таблицы файлов</source>
        <translation>the archive has no file table</translation>
    </message>
    <message>
        <source>таблица файлов не читается: %1</source>
        <translation>the file table cannot be read: %1</translation>
    </message>
    <message>
        <source>файл «%1» не читается из архива</source>
        <translation>the file “%1” cannot be read from the archive</translation>
    </message>
    <message>
        <source>файл «%1» не распаковывается: %2</source>
        <translation>the file “%1” does not unpack: %2</translation>
    </message>
    <message>
        <source>контрольная сумма файла «%1» не совпадает с таблицей архива</source>
        <translation>the checksum of the file “%1” differs from the archive’s table</translation>
    </message>
    <message>
        <source>сжатый файл обрывается</source>
        <translation>the packed file ends early</translation>
    </message>
    <message>
        <source>сжатый файл распаковывается длиннее своего размера</source>
        <translation>the packed file unpacks longer than its size</translation>
    </message>
    <message>
        <source>сжатый файл ссылается на байты до своего начала</source>
        <translation>the packed file refers to bytes before its start</translation>
    </message>
    <message>
        <source>сжатый файл распаковывается короче своего размера</source>
        <translation>the packed file unpacks shorter than its size</translation>
    </message>
    <message>
        <source>за концом сжатого файла лишние байты</source>
        <translation>extra bytes after the end of the packed file</translation>
    </message>
    <message>
        <source>сжатый файл называет размер, до которого он не может распаковаться</source>
        <translation>the packed file states a size it cannot unpack to</translation>
    </message>
    <message>
        <source>таблица файлов обрывается</source>
        <translation>the file table ends early</translation>
    </message>
    <message>
        <source>файл «%1» лежит за концом архива</source>
        <translation>the file “%1” lies past the end of the archive</translation>
    </message>
    <message>
        <source>сжатые данные короче своего заголовка</source>
        <translation>the packed data is shorter than its header</translation>
    </message>
    <message>
        <source>сжатые данные называют размер %1 байт, которого в них не может быть</source>
        <translation>the packed data states a size of %1 bytes, which it cannot hold</translation>
    </message>
    <message>
        <source>сжатые данные обрываются</source>
        <translation>the packed data ends early</translation>
    </message>
</context>
<context>
    <name>CheckPage</name>
    <message>
        <source>Проверка</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>Проверить</source>
        <translation>Run the check</translation>
    </message>
    <message>
        <source>Найти то, на чём игра остановится, до её запуска</source>
        <translation>Find what the game would stop on, before it starts</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Строка</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Ждите...</source>
        <translation>Please wait...</translation>
    </message>
    <message>
        <source>Правила: %1   %2, %3   %4, %5</source>
        <translation>Rules: %1   %2, %3   %4, %5</translation>
    </message>
    <message>
        <source>оригинальные</source>
        <translation>original</translation>
    </message>
    <message>
        <source>ошибка</source>
        <translation>error</translation>
    </message>
    <message>
        <source>предупреждение</source>
        <translation>warning</translation>
    </message>
    <message>
        <source>Не могу запустить %1!</source>
        <translation>Cannot start %1!</translation>
    </message>
    <message>
        <source>Найти: текст, код или файл</source>
        <translation>Find: text, code or file</translation>
    </message>
    <message>
        <source>Только ошибки</source>
        <translation>Errors only</translation>
    </message>
    <message>
        <source>показано %1 из %2</source>
        <translation>%1 of %2 shown</translation>
    </message>
    <message>
        <source>Только этот файл</source>
        <translation>This file only</translation>
    </message>
    <message>
        <source>Только находки в файле выбранной строки</source>
        <translation>Only the findings in the file of the chosen row</translation>
    </message>
    <message>
        <source>Находки каждого кода; выбранный код оставляет только свои</source>
        <translation>The findings of each code; a chosen code keeps only its own</translation>
    </message>
    <message>
        <source>Выберите находку в списке.</source>
        <translation>Choose a finding in the list.</translation>
    </message>
    <message>
        <source>Все коды (%1)</source>
        <translation>All codes (%1)</translation>
    </message>
</context>
<context>
    <name>Counts</name>
    <message numerus="yes">
        <source>%n ошибок</source>
        <translation>
            <numerusform>%n error</numerusform>
            <numerusform>%n errors</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n предупреждений</source>
        <translation>
            <numerusform>%n warning</numerusform>
            <numerusform>%n warnings</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n файлов</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n секций</source>
        <translation>
            <numerusform>%n section</numerusform>
            <numerusform>%n sections</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n предметов</source>
        <translation>
            <numerusform>%n item</numerusform>
            <numerusform>%n items</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Editions</name>
    <message>
        <source>Тень Чернобыля</source>
        <translation>Shadow of Chernobyl</translation>
    </message>
    <message>
        <source>Чистое Небо</source>
        <translation>Clear Sky</translation>
    </message>
    <message>
        <source>Зов Припяти</source>
        <translation>Call of Pripyat</translation>
    </message>
</context>
<context>
    <name>Editor</name>
    <message>
        <source>Имя своего мода может состоять только из латинских букв, цифр и знака «_».</source>
        <translation>Your mod&apos;s name may only hold Latin letters, digits and “_”.</translation>
    </message>
    <message>
        <source>Файл «%1» игра отдаст файлу «%2», а не «%3»: его имя начинается с «mod_%4_». Выберите другое имя своего мода.</source>
        <translation>The game gives the file “%1” to “%2”, not to “%3”: its name begins with “mod_%4_”. Choose another name for your mod.</translation>
    </message>
    <message>
        <source>Значение %1% превышает допустимое!</source>
        <translation>The value %1% is more than allowed!</translation>
    </message>
    <message>
        <source>Секция [%1] не найдена в файле торговца.</source>
        <translation>Section [%1] not found in the trader&apos;s file.</translation>
    </message>
    <message>
        <source>«%1» приходит в секцию [%2] от секции [%3] (%4): его можно снять с продажи только там.</source>
        <translation>“%1” comes into section [%2] from section [%3] (%4): it can be taken off sale only there.</translation>
    </message>
    <message>
        <source>Секция [%1] не запас торговца: её строки игра читает как множители цен, а не как количество и вероятность. Ничего не записано.</source>
        <translation>Section [%1] is not the trader’s stock: the game reads its lines as price factors, not as a count and a probability. Nothing was written.</translation>
    </message>
</context>
<context>
    <name>EditorPage</name>
    <message>
        <source>Не выбран торговец!</source>
        <translation>No trader chosen!</translation>
    </message>
    <message>
        <source>Сохранять в свой мод</source>
        <translation>Save into my own mod</translation>
    </message>
    <message>
        <source>Изменения пишутся в mod_system_&lt;имя&gt;.ltx и mod_trade_&lt;торговец&gt;_&lt;имя&gt;.ltx как переопределения DLTX; файлы игры и чужих модов не меняются</source>
        <translation>Changes go into mod_system_&lt;name&gt;.ltx and mod_trade_&lt;trader&gt;_&lt;name&gt;.ltx as DLTX overrides; the game&apos;s files and other mods&apos; files stay as they are</translation>
    </message>
    <message>
        <source>имя мода</source>
        <translation>mod name</translation>
    </message>
    <message>
        <source>Наследуется от секции [%1], %2</source>
        <translation>Inherited from section [%1], %2</translation>
    </message>
    <message>
        <source>Задано в %1</source>
        <translation>Set in %1</translation>
    </message>
    <message>
        <source>предложение: [%1] %2:%3</source>
        <translation>offer: [%1] %2:%3</translation>
    </message>
    <message>
        <source>Количество превышает максимальное значение!</source>
        <translation>The count is above the maximum!</translation>
    </message>
    <message>
        <source>добавление в продажу</source>
        <translation>putting on sale</translation>
    </message>
    <message>
        <source>снятие с продажи</source>
        <translation>taking off sale</translation>
    </message>
    <message>
        <source>Неправильно введена цена !</source>
        <translation>The price is not valid!</translation>
    </message>
    <message>
        <source>сохранение</source>
        <translation>saving</translation>
    </message>
    <message>
        <source>Отменять нечего</source>
        <translation>Nothing to undo</translation>
    </message>
    <message>
        <source>Файл изменён после этого действия, отмена не выполнена:
%1</source>
        <translation>The file has changed since that action; nothing was undone:
%1</translation>
    </message>
    <message>
        <source>Отменено: %1</source>
        <translation>Undone: %1</translation>
    </message>
    <message>
        <source>Не могу запустить %1!</source>
        <translation>Cannot start %1!</translation>
    </message>
    <message>
        <source>«%1», %2, строка %3</source>
        <translation>“%1”, %2, line %3</translation>
    </message>
    <message>
        <source>Значение «%1» (%2) не читается как количество и вероятность.
Поля не изменены, предложение при сохранении не записывается.</source>
        <translation>The value “%1” (%2) cannot be read as a count and a probability.
The fields are unchanged; a save leaves this offer alone.</translation>
    </message>
</context>
<context>
    <name>Mo2Instance</name>
    <message>
        <source>Путь «%1» записан для Windows, а папка «%2» не лежит в префиксе Wine (выше неё нет папки dosdevices).</source>
        <translation>The path “%1” is written for Windows, and the folder “%2” lies in no Wine prefix (no folder above it holds dosdevices).</translation>
    </message>
    <message>
        <source>Путь «%1»: у диска %2: нет ссылки в префиксе Wine (искали %3).</source>
        <translation>The path “%1”: drive %2: has no link in the Wine prefix (looked for %3).</translation>
    </message>
    <message>
        <source>Не читается %1</source>
        <translation>Cannot read %1</translation>
    </message>
    <message>
        <source>В %1 нет пути к игре (gamePath).</source>
        <translation>%1 names no game path (gamePath).</translation>
    </message>
    <message>
        <source>Папки игры «%1» нет (gamePath в %2).</source>
        <translation>The game folder “%1” does not exist (gamePath in %2).</translation>
    </message>
    <message>
        <source>У профиля «%1» нет modlist.txt (искали %2).</source>
        <translation>The profile “%1” has no modlist.txt (looked for %2).</translation>
    </message>
    <message>
        <source>Мод «%1» есть в списке профиля «%2», но его папки нет: он пропущен.</source>
        <translation>The mod “%1” is in the list of the profile “%2”, but its folder does not exist: it is left out.</translation>
    </message>
</context>
<context>
    <name>ModCheck</name>
    <message>
        <source>Включаемый файл «%1» не найден: игра остановится при загрузке (Can&apos;t find include file).</source>
        <translation>Include file “%1” not found: the game stops while loading (Can&apos;t find include file).</translation>
    </message>
    <message>
        <source>«%1» включает файл, внутри которого стоит это включение: игра зациклится при загрузке.</source>
        <translation>“%1” includes a file that holds this very include: the game loops while loading.</translation>
    </message>
    <message>
        <source>Маска «%1» во #include: движок этой редакции масок не читает и остановится (маски читают OGSR и движки с DLTX: Anomaly, GAMMA, IX-Ray).</source>
        <translation>Mask “%1” in #include: this edition&apos;s engine reads no masks and stops (masks are read by OGSR and the DLTX engines: Anomaly, GAMMA, IX-Ray).</translation>
    </message>
    <message>
        <source>Заголовок секции «%1» без «]»: игра остановится (Bad ini section found).</source>
        <translation>Section header “%1” without “]”: the game stops (Bad ini section found).</translation>
    </message>
    <message>
        <source>Секция [%1] уже есть в %2:%3: игра остановится (Duplicate section).</source>
        <translation>Section [%1] is already defined at %2:%3: the game stops (Duplicate section).</translation>
    </message>
    <message>
        <source>не определён до неё</source>
        <translation>is not defined before it</translation>
    </message>
    <message>
        <source>не определён нигде</source>
        <translation>is not defined anywhere</translation>
    </message>
    <message>
        <source>Родитель [%1] секции [%2] %3: игра остановится (Can&apos;t find section).</source>
        <translation>Parent [%1] of section [%2] %3: the game stops (Can&apos;t find section).</translation>
    </message>
    <message>
        <source>Секция [%1] наследует сама себя: игра остановится.</source>
        <translation>Section [%1] inherits from itself: the game stops.</translation>
    </message>
    <message>
        <source>Строка длиной %1 символов (игра читает меньше 4095): игра остановится.</source>
        <translation>A line %1 characters long (the game reads fewer than 4095): the game stops.</translation>
    </message>
    <message>
        <source>Кавычка в значении «%1» не закрыта.</source>
        <translation>The quote in the value of “%1” is never closed.</translation>
    </message>
    <message>
        <source>Кавычка в значении «%1» не закрыта: игра прочтёт следующие строки как часть значения и остановится, если кавычка так и не закроется.</source>
        <translation>The quote in the value of “%1” is never closed: the game reads the following lines as part of the value and stops if the quote never closes.</translation>
    </message>
    <message>
        <source>Между «]» и «:» в заголовке [%1] стоит текст: игра не увидит родителей секции.</source>
        <translation>Text between “]” and “:” in the header [%1]: the game will not see the section&apos;s parents.</translation>
    </message>
    <message>
        <source>Файл начинается с метки UTF-8 (BOM): игра не увидит его первую строку.</source>
        <translation>The file begins with a UTF-8 byte order mark (BOM): the game will not see its first line.</translation>
    </message>
    <message>
        <source>Ключ «%1» стоит до первой секции файла: игра его не прочтёт.</source>
        <translation>Key “%1” stands before the file&apos;s first section: the game will not read it.</translation>
    </message>
    <message>
        <source>Переопределение секции [%1], которой нет нигде: игра его пропустит.</source>
        <translation>Override of section [%1], which exists nowhere: the game skips it.</translation>
    </message>
    <message>
        <source>Файл мода «%1» лежит не рядом с system.ltx: игра его не загрузит.</source>
        <translation>Mod file “%1” is not beside system.ltx: the game will not load it.</translation>
    </message>
    <message>
        <source>У предмета [%1] нет цены (cost), ни своей, ни унаследованной: игра остановится, если он появится (тайник, лут, скрипт).</source>
        <translation>Item [%1] has no price (cost), neither its own nor inherited: the game stops if it ever appears (stash, loot, script).</translation>
    </message>
    <message>
        <source>Цена предмета [%1] «%2» — не целое число: игра прочтёт %3.</source>
        <translation>The price of item [%1] “%2” is not a whole number: the game reads %3.</translation>
    </message>
    <message>
        <source>quest_item = «%1» у предмета [%2]: игра прочтёт «нет» (да — только on, yes, true, 1).</source>
        <translation>quest_item = “%1” on item [%2]: the game reads “no” (yes is only on, yes, true, 1).</translation>
    </message>
    <message>
        <source>Ключ «%1» у предмета [%2]: игра различает регистр букв и не увидит в нём «%3».</source>
        <translation>Key “%1” on item [%2]: the game tells letter case apart and will not see “%3” in it.</translation>
    </message>
    <message>
        <source>В файле торговца нет секции [trader]: торговля не начнётся.</source>
        <translation>The trader&apos;s file has no [trader] section: trading will not start.</translation>
    </message>
    <message>
        <source>В секции [trader] нет ключа %1: скрипт торговли остановится.</source>
        <translation>Section [trader] has no key %1: the trade script stops.</translation>
    </message>
    <message>
        <source>%1 называет секцию [%2], которой нет в файле торговца: игра остановится (cannot find section).</source>
        <translation>%1 names section [%2], which the trader&apos;s file lacks: the game stops (cannot find section).</translation>
    </message>
    <message>
        <source>Предмета «%1» нет в конфигурации игры: игра остановится, когда торговец его завезёт.</source>
        <translation>Item “%1” does not exist in the game&apos;s configuration: the game stops when the trader restocks it.</translation>
    </message>
    <message>
        <source>Предмета «%1» нет в конфигурации игры: торговец его пропустит.</source>
        <translation>Item “%1” does not exist in the game&apos;s configuration: the trader skips it.</translation>
    </message>
    <message>
        <source>У предмета [%1] нет цены (cost): игра остановится, когда торговец его завезёт.</source>
        <translation>Item [%1] has no price (cost): the game stops when the trader restocks it.</translation>
    </message>
    <message>
        <source>Предмет «%1» никогда не появится у торговца: %2.</source>
        <translation>The trader will never stock “%1”: %2.</translation>
    </message>
    <message>
        <source>количество 0</source>
        <translation>count 0</translation>
    </message>
    <message>
        <source>вероятность не задана, а «Зов Припяти» читает её как 0</source>
        <translation>no probability given, and “Call of Pripyat” reads it as 0</translation>
    </message>
    <message>
        <source>вероятность 0</source>
        <translation>probability 0</translation>
    </message>
    <message>
        <source>Вероятность %1 у предмета «%2» больше 1: он будет завозиться всегда.</source>
        <translation>Probability %1 of “%2” is above 1: it is restocked every time.</translation>
    </message>
    <message>
        <source>Файл торговца не читается или его нет.</source>
        <translation>The trader&apos;s file cannot be read or does not exist.</translation>
    </message>
    <message>
        <source>Файл торговца «%1» не читается или его нет.</source>
        <translation>The file of the trader “%1” cannot be read or does not exist.</translation>
    </message>
    <message>
        <source>Архив «%1» не читается (%2): игра остановится на нём, файлы взяты из остальных.</source>
        <translation>The archive “%1” cannot be read (%2): the game stops on it; the files are taken from the others.</translation>
    </message>
    <message>
        <source>Архив «%1»: %2. Игра остановится, когда прочтёт этот файл.</source>
        <translation>The archive “%1”: %2. The game stops when it reads this file.</translation>
    </message>
    <message>
        <source>Архив «%1»: %2; игра читает файл как есть.</source>
        <translation>The archive “%1”: %2; the game reads the file as it is.</translation>
    </message>
    <message>
        <source>Имени предмета [%1] «%2» нет ни в одной таблице строк (text\%3): игра покажет сам идентификатор.</source>
        <translation>The name of item [%1], “%2”, is in none of the string tables (text\%3): the game shows the id itself.</translation>
    </message>
    <message>
        <source> Файл читают торговцы: %1.</source>
        <translation> The file is read by the traders: %1.</translation>
    </message>
</context>
<context>
    <name>ModConflicts</name>
    <message>
        <source>(удалено)</source>
        <translation>(removed)</translation>
    </message>
</context>
<context>
    <name>ModsPage</name>
    <message>
        <source>Моды</source>
        <translation>Mods</translation>
    </message>
    <message>
        <source>Найти конфликты</source>
        <translation>Find conflicts</translation>
    </message>
    <message>
        <source>Какой мод задаёт каждое значение, которое задают несколько модов</source>
        <translation>Which mod gives each value that several mods set</translation>
    </message>
    <message>
        <source>№</source>
        <translation>#</translation>
    </message>
    <message>
        <source>Мод</source>
        <translation>Mod</translation>
    </message>
    <message>
        <source>Файлов</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>Ключей</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>Перекрыто</source>
        <translation>Overridden</translation>
    </message>
    <message>
        <source>Перекрывает</source>
        <translation>Overrides</translation>
    </message>
    <message>
        <source>Секция</source>
        <translation>Section</translation>
    </message>
    <message>
        <source>Ключ</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Значение мода</source>
        <translation>The mod&apos;s value</translation>
    </message>
    <message>
        <source>В игре</source>
        <translation>In the game</translation>
    </message>
    <message>
        <source>Откуда в игре</source>
        <translation>Where the game&apos;s comes from</translation>
    </message>
    <message>
        <source>Сначала нажмите «Анализ» на странице «Инфо».</source>
        <translation>First press “Analyse” on the page “Info”.</translation>
    </message>
    <message>
        <source>Профиль «%1», модов: %2</source>
        <translation>Profile “%1”, mods: %2</translation>
    </message>
    <message>
        <source>Профиль «%1», модов: %2; несколько модов задают файлов: %3, ключей: %4</source>
        <translation>Profile “%1”, mods: %2; set by several mods: %3 files, %4 keys</translation>
    </message>
</context>
<context>
    <name>PricesPage</name>
    <message>
        <source>  (по умолчанию)</source>
        <translation>  (default)</translation>
    </message>
    <message>
        <source>Цены</source>
        <translation>Prices</translation>
    </message>
    <message>
        <source>экономика</source>
        <translation>economy</translation>
    </message>
    <message>
        <source>Поиск предмета</source>
        <translation>Find an item</translation>
    </message>
    <message>
        <source>Сохранить CSV...</source>
        <translation>Save CSV...</translation>
    </message>
    <message>
        <source>Записать показанные строки в файл для таблиц</source>
        <translation>Write the rows shown to a file for spreadsheets</translation>
    </message>
    <message>
        <source>торговец</source>
        <translation>trader</translation>
    </message>
    <message>
        <source>Предмет</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>Цена</source>
        <translation>Price</translation>
    </message>
    <message>
        <source>Покупает:
враг</source>
        <translation>Buys:
hostile</translation>
    </message>
    <message>
        <source>Покупает:
нейтрал</source>
        <translation>Buys:
neutral</translation>
    </message>
    <message>
        <source>Покупает:
друг</source>
        <translation>Buys:
friend</translation>
    </message>
    <message>
        <source>Продаёт:
врагу</source>
        <translation>Sells:
hostile</translation>
    </message>
    <message>
        <source>Продаёт:
нейтралу</source>
        <translation>Sells:
neutral</translation>
    </message>
    <message>
        <source>Продаёт:
другу</source>
        <translation>Sells:
friend</translation>
    </message>
    <message>
        <source>Запас</source>
        <translation>Stock</translation>
    </message>
    <message>
        <source>Сколько торговец платит игроку</source>
        <translation>What the trader pays the player</translation>
    </message>
    <message>
        <source>Сколько игрок платит торговцу</source>
        <translation>What the player pays the trader</translation>
    </message>
    <message>
        <source>Попыток завоза × вероятность</source>
        <translation>Restock tries × probability</translation>
    </message>
    <message>
        <source>Укажите папку игры на странице «Настройка».</source>
        <translation>Choose the game folder on the page “Settings”.</translation>
    </message>
    <message>
        <source>Добавьте торговцев на странице «Настройка».</source>
        <translation>Add traders on the page “Settings”.</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Покупка: [%1]   продажа: [%2]   запас: %3   предметов: %4</source>
        <translation>Buying: [%1]   selling: [%2]   stock: %3   items: %4</translation>
    </message>
    <message>
        <source>%1, строка %2</source>
        <translation>%1, line %2</translation>
    </message>
    <message>
        <source>Не могу запустить %1!</source>
        <translation>Cannot start %1!</translation>
    </message>
    <message>
        <source>Сохранить CSV</source>
        <translation>Save CSV</translation>
    </message>
    <message>
        <source>Записано: %1</source>
        <translation>Written: %1</translation>
    </message>
    <message>
        <source>У всех торговцев</source>
        <translation>At every trader</translation>
    </message>
    <message>
        <source>Что платит и просит за выбранный предмет каждый торговец</source>
        <translation>What each trader pays and asks for the chosen item</translation>
    </message>
    <message>
        <source>Торговец</source>
        <translation>Trader</translation>
    </message>
    <message>
        <source>Выберите предмет в таблице.</source>
        <translation>Choose an item in the table.</translation>
    </message>
    <message>
        <source>«%1» у всех торговцев, по их ветвям по умолчанию</source>
        <translation>“%1” at every trader, at their default branches</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Как предмет называет игра</source>
        <translation>What the game calls the item</translation>
    </message>
    <message>
        <source>Все предметы</source>
        <translation>All items</translation>
    </message>
    <message>
        <source>Показать и предметы, которые торговец не покупает, не продаёт и не завозит</source>
        <translation>Show the items the trader neither buys, sells nor stocks too</translation>
    </message>
    <message>
        <source>%1 из %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>Покупает:
при %1</source>
        <translation>Buys:
at %1</translation>
    </message>
    <message>
        <source>Продаёт:
при %1</source>
        <translation>Sells:
at %1</translation>
    </message>
    <message>
        <source>%1 — турист</source>
        <translation>%1 — tourist</translation>
    </message>
    <message>
        <source>%1 — мусорщик</source>
        <translation>%1 — scavenger</translation>
    </message>
    <message>
        <source>%1 — выживальщик</source>
        <translation>%1 — survivalist</translation>
    </message>
    <message>
        <source>Состояние предмета: от него зависят обе цены</source>
        <translation>The item's condition: both prices depend on it</translation>
    </message>
    <message>
        <source>Отношение торговца к игроку: от −1000 (враг) до +1000 (друг)</source>
        <translation>The trader's relation to the player: from −1000 (enemy) to +1000 (friend)</translation>
    </message>
    <message>
        <source>Состояние:</source>
        <translation>Condition:</translation>
    </message>
    <message>
        <source>Отношение:</source>
        <translation>Relation:</translation>
    </message>
    <message>
        <source>Сколько торговец платит при отношении, выбранном ползунком</source>
        <translation>What the trader pays at the relation chosen with the slider</translation>
    </message>
    <message>
        <source>Сколько торговец просит при отношении, выбранном ползунком</source>
        <translation>What the trader asks at the relation chosen with the slider</translation>
    </message>
</context>
<context>
    <name>QtPlatform</name>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Информация</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Изменения не были сохранены!</source>
        <translation>The changes were not saved!</translation>
    </message>
    <message>
        <source>Введите имя торговца.</source>
        <translation>Enter the trader&apos;s name.</translation>
    </message>
    <message>
        <source>Недопустимое имя торговца.</source>
        <translation>Not a valid trader name.</translation>
    </message>
    <message>
        <source>Имя торговца уже присутствует в списке!</source>
        <translation>A trader of that name is in the list already!</translation>
    </message>
    <message>
        <source>ltx-файлы (*.ltx) |*.ltx|Все файлы (*.*) |*.*|</source>
        <translation>ltx files (*.ltx) |*.ltx|All files (*.*) |*.*|</translation>
    </message>
    <message>
        <source>Выберите файл</source>
        <translation>Choose a file</translation>
    </message>
    <message>
        <source>Редактор:</source>
        <translation>Editor:</translation>
    </message>
    <message>
        <source>программа рабочего стола</source>
        <translation>the desktop&apos;s opener</translation>
    </message>
    <message>
        <source>Чем открывать файл на нужной строке по двойному щелчку в «Проверке» и «Ценах»: {file} — файл, {line} — строка. Пусто — программа рабочего стола, которая откроет файл без строки.</source>
        <translation>What opens a file at its line on a double-click in “Check” and “Prices”: {file} is the file, {line} the line. Empty: the desktop&apos;s opener, which opens the file without the line.</translation>
    </message>
</context>
<context>
    <name>StringTables</name>
    <message>
        <source>в файле нет корневого элемента</source>
        <translation>the file has no root element</translation>
    </message>
    <message>
        <source>корневой элемент не закрыт</source>
        <translation>the root element is never closed</translation>
    </message>
    <message>
        <source>элемент без имени</source>
        <translation>an element without a name</translation>
    </message>
    <message>
        <source>тег не закрыт</source>
        <translation>a tag is never closed</translation>
    </message>
    <message>
        <source>атрибут без значения</source>
        <translation>an attribute without a value</translation>
    </message>
    <message>
        <source>значение атрибута без кавычек</source>
        <translation>an attribute value without quotes</translation>
    </message>
    <message>
        <source>значение атрибута не закрыто</source>
        <translation>an attribute value is never closed</translation>
    </message>
    <message>
        <source>закрывающий тег не того элемента</source>
        <translation>an end tag of another element</translation>
    </message>
    <message>
        <source>элемент не закрыт</source>
        <translation>an element is never closed</translation>
    </message>
    <message>
        <source>CDATA не закрыт</source>
        <translation>a CDATA section is never closed</translation>
    </message>
    <message>
        <source>пустой файл: игра остановится при запуске</source>
        <translation>an empty file: the game stops at start</translation>
    </message>
    <message>
        <source>%1: игра остановится при запуске, ни одна строка файла не прочтена</source>
        <translation>%1: the game stops at start; no string of the file is read</translation>
    </message>
    <message>
        <source>пустой &lt;text&gt; у «%1»: игра упадёт на нём</source>
        <translation>an empty &lt;text&gt; of “%1”: the game crashes on it</translation>
    </message>
    <message>
        <source>файла из [string_table] files нет: игра остановится при запуске</source>
        <translation>a file [string_table] files names does not exist: the game stops at start</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Инфо</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Анализ</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>Обработка файлов мода</source>
        <translation>Process the mod&apos;s files</translation>
    </message>
    <message>
        <source>Обработанные файлы</source>
        <translation>Processed files</translation>
    </message>
    <message>
        <source>Отсутствующие файлы</source>
        <translation>Missing files</translation>
    </message>
    <message>
        <source>Обработанных :</source>
        <translation>Processed :</translation>
    </message>
    <message>
        <source>отсутствующих:</source>
        <translation>missing:</translation>
    </message>
    <message>
        <source>Редактор</source>
        <translation>Editor</translation>
    </message>
    <message>
        <source>секция</source>
        <translation>section</translation>
    </message>
    <message>
        <source>торговец</source>
        <translation>trader</translation>
    </message>
    <message>
        <source>В наличии</source>
        <translation>In the mod</translation>
    </message>
    <message>
        <source>В продаже</source>
        <translation>On sale</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Добавить в продажу товар</source>
        <translation>Put the item on sale</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Убрать из продажи товар</source>
        <translation>Take the item off sale</translation>
    </message>
    <message>
        <source>Количество</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>вероятность, %</source>
        <translation>probability, %</translation>
    </message>
    <message>
        <source>цена</source>
        <translation>price</translation>
    </message>
    <message>
        <source>слот</source>
        <translation>slot</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Сохранить изменения</source>
        <translation>Save the changes</translation>
    </message>
    <message>
        <source>Смотреть</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Просмотреть текущий файл</source>
        <translation>View the current file</translation>
    </message>
    <message>
        <source>Инвентарь в моде</source>
        <translation>Mod inventory</translation>
    </message>
    <message>
        <source>Найдено :</source>
        <translation>Found :</translation>
    </message>
    <message>
        <source>Выбрано :</source>
        <translation>Checked :</translation>
    </message>
    <message>
        <source>квестовый предмет</source>
        <translation>quest item</translation>
    </message>
    <message>
        <source>Инвентарь у торговца</source>
        <translation>Trader inventory</translation>
    </message>
    <message>
        <source>Добавлено :</source>
        <translation>Added :</translation>
    </message>
    <message>
        <source>Настройка</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Торговцы</source>
        <translation>Traders</translation>
    </message>
    <message>
        <source>Добавить торговца в список</source>
        <translation>Add the trader to the list</translation>
    </message>
    <message>
        <source>Удалить торговца из списка</source>
        <translation>Remove the trader from the list</translation>
    </message>
    <message>
        <source>Сохранить настройки</source>
        <translation>Save the settings</translation>
    </message>
    <message>
        <source>Файл :</source>
        <translation>File :</translation>
    </message>
    <message>
        <source>Папка с игрой</source>
        <translation>Game folder</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Выбрать папку с игрой</source>
        <translation>Choose the game folder</translation>
    </message>
    <message>
        <source>Тень Чернобыля</source>
        <translation>Shadow of Chernobyl</translation>
    </message>
    <message>
        <source>Чистое Небо</source>
        <translation>Clear Sky</translation>
    </message>
    <message>
        <source>Зов Припяти</source>
        <translation>Call of Pripyat</translation>
    </message>
    <message>
        <source>Изменения внесены</source>
        <translation>Changes made</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Тестовая версия</source>
        <translation>Test version</translation>
    </message>
    <message>
        <source>Kvelar распространяется бесплатно, «как есть», без каких-либо гарантий.</source>
        <translation>Kvelar is free of charge, provided “as is”, without any warranty.</translation>
    </message>
    <message>
        <source>Автор Kvelar не отвечает за вред, причинённый его использованием.</source>
        <translation>Kvelar&apos;s author is not liable for any harm its use may cause.</translation>
    </message>
    <message>
        <source>Перед правкой мода сделайте резервную копию папки gamedata.</source>
        <translation>Back up your gamedata folder before you edit a mod.</translation>
    </message>
    <message>
        <source>Kvelar записывает каждое изменение в файлы игры сразу, без отдельного сохранения.</source>
        <translation>Kvelar writes every change into the game&apos;s files at once, without a separate save.</translation>
    </message>
    <message>
        <source>Строки файлов, которые вы не меняли, Kvelar оставляет как есть.</source>
        <translation>Kvelar leaves the lines of files you did not change as they are.</translation>
    </message>
    <message>
        <source>Kvelar не связан с разработчиками и издателями игр S.T.A.L.K.E.R.</source>
        <translation>Kvelar is not affiliated with the developers or publishers of the S.T.A.L.K.E.R. games.</translation>
    </message>
    <message>
        <source>Названия игр принадлежат их правообладателям.</source>
        <translation>The games&apos; names belong to their owners.</translation>
    </message>
    <message>
        <source>Kvelar можно свободно копировать и передавать другим без изменений.</source>
        <translation>Kvelar may be copied and passed on freely, unchanged.</translation>
    </message>
    <message>
        <source>Пользуясь Kvelar, вы соглашаетесь с этими условиями.</source>
        <translation>By using Kvelar you accept these terms.</translation>
    </message>
</context>
<context>
    <name>Texts</name>
    <message>
        <source>Ошибка открытия файла </source>
        <translation>Error opening file </translation>
    </message>
    <message>
        <source>Слишком много записей (</source>
        <translation>Too many entries (</translation>
    </message>
    <message>
        <source> Операция прервана.</source>
        <translation> The operation was aborted.</translation>
    </message>
    <message>
        <source>Ждите...</source>
        <translation>Please wait...</translation>
    </message>
    <message>
        <source>Готово</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Выберите папку с игрой S.T.A.L.K.E.R.</source>
        <translation>Choose the folder of your S.T.A.L.K.E.R. game</translation>
    </message>
    <message>
        <source>Не удаётся записать в %1</source>
        <translation>Unable to write to %1</translation>
    </message>
</context>
<context>
    <name>TradeEconomy</name>
    <message>
        <source>враг</source>
        <translation>hostile</translation>
    </message>
    <message>
        <source>нейтрал</source>
        <translation>neutral</translation>
    </message>
    <message>
        <source>друг</source>
        <translation>friend</translation>
    </message>
    <message>
        <source>Множитель цены «%1» у «%2» — не число: игра прочтёт %3.</source>
        <translation>Price factor “%1” of “%2” is not a number: the game reads %3.</translation>
    </message>
    <message>
        <source>У «%1» один множитель цены вместо двух (для друга и для врага): игра возьмёт его для обоих.</source>
        <translation>“%1” has one price factor instead of two (friend and enemy): the game takes it for both.</translation>
    </message>
    <message>
        <source>У «%1» один множитель цены вместо двух (для друга и для врага): игра прочтёт множитель для врага как 0.</source>
        <translation>“%1” has one price factor instead of two (friend and enemy): the game reads the enemy factor as 0.</translation>
    </message>
    <message>
        <source>У «%1» %2 множителя цены вместо двух: игра прочтёт только первые два.</source>
        <translation>“%1” has %2 price factors instead of two: the game reads only the first two.</translation>
    </message>
    <message>
        <source>Торговец платит за «%1» другу меньше, чем врагу (%2 против %3): первый множитель — для друга, второй — для врага.</source>
        <translation>The trader pays a friend less than an enemy for “%1” (%2 against %3): the first factor is the friend&apos;s, the second the enemy&apos;s.</translation>
    </message>
    <message>
        <source>Торговец продаёт «%1» другу дороже, чем врагу (%2 против %3): первый множитель — для друга, второй — для врага.</source>
        <translation>The trader charges a friend more than an enemy for “%1” (%2 against %3): the first factor is the friend&apos;s, the second the enemy&apos;s.</translation>
    </message>
    <message>
        <source>«%1» уже есть в секции [%2] (строка %3): игра прочтёт только эту, последнюю строку.</source>
        <translation>“%1” is already in section [%2] (line %3): the game reads only this last line.</translation>
    </message>
    <message>
        <source>«%1» — квестовый предмет или предмет с can_trade = false: игра им не торгует, эта строка ничего не даст (строка без значения его исключает).</source>
        <translation>“%1” is a quest item or has can_trade = false: the game never trades it, so this line does nothing (a line with no value excludes it).</translation>
    </message>
    <message>
        <source>buy_item_condition_factor «%1» — не число.</source>
        <translation>buy_item_condition_factor “%1” is not a number.</translation>
    </message>
    <message>
        <source>buy_item_condition_factor %1 больше 1: торговец не купит ни одного предмета (состояние предмета не бывает выше 1).</source>
        <translation>buy_item_condition_factor %1 is above 1: the trader buys nothing (an item&apos;s condition is never above 1).</translation>
    </message>
    <message>
        <source>В [trade] %1_hostile (%2) и %1_friendly (%3) различаются: движки читают их накрест, %2 станет множителем для друга, %3 — для врага.</source>
        <translation>In [trade], %1_hostile (%2) and %1_friendly (%3) differ: the engines read them crosswise, so %2 becomes the friend factor and %3 the enemy&apos;s.</translation>
    </message>
    <message>
        <source>Торговец завозит «%1», но не продаёт его: в [%2] у него строка без значения.</source>
        <translation>The trader stocks “%1” but never sells it: its line in [%2] has no value.</translation>
    </message>
    <message>
        <source>Торговец платит за «%1» больше, чем просит: покупает за %2, продаёт за %3 (%4) — бесконечный заработок.</source>
        <translation>The trader pays more for “%1” than it asks: buys for %2, sells for %3 (%4): an endless money loop.</translation>
    </message>
    <message>
        <source>«%1» достаётся даром: торговец продаёт его за 0 (%2), хотя цена предмета %3.</source>
        <translation>“%1” goes for free: the trader sells it for 0 (%2), though the item&apos;s price is %3.</translation>
    </message>
    <message>
        <source>«%1» продаётся здесь другу за %2, а торговец из %3 платит за него другу %4 — бесконечный заработок.</source>
        <translation>“%1” sells here to a friend for %2, while the trader of %3 pays a friend %4 for it: an endless money loop.</translation>
    </message>
</context>
<context>
    <name>WritePlan</name>
    <message>
        <source>Эта папка игры читается по правилам оригинальных игр, которые не загружают файлы модов: ничего не записано.</source>
        <translation>This game folder is read by the released games’ rules, which load no mod files: nothing was written.</translation>
    </message>
    <message>
        <source>Включено «Сохранять в свой мод», но имя своего мода не задано: введите его рядом с флажком. Ничего не записано.
%1</source>
        <translation>“Save into my own mod” is on, but your mod has no name: type it beside the box. Nothing was written.
%1</translation>
    </message>
    <message>
        <source>Файл «%1» уже есть, и он не помечен как файл мода «%2»: это может быть мод другого автора, Kvelar его не меняет. Выберите другое имя, например «%3». Если это ваш мод, сделанный раньше, добавьте первой строкой файла «%4»: тогда Kvelar будет писать в него.</source>
        <translation>The file “%1” exists and is not marked as a file of the mod “%2”: it may be another author’s mod, and Kvelar does not change it. Choose another name, for example “%3”. If it is your own mod, made earlier, add “%4” as the file’s first line: Kvelar will then write into it.</translation>
    </message>
    <message>
        <source>Файл «%1» лежит вне папки игры «%2», которую анализировали: Kvelar его не меняет. Ничего не записано.</source>
        <translation>The file “%1” lies outside the analysed game folder “%2”: Kvelar does not change it. Nothing was written.</translation>
    </message>
    <message>
        <source>Анализ не соответствует выбранной папке игры или части игры: нажмите «Анализ» на странице «Инфо». Ничего не записано.</source>
        <translation>The analysis is not of the chosen game folder or game: press “Analyse” on the page “Info”. Nothing was written.</translation>
    </message>
    <message>
        <source>[%1] %2: игра прочтёт значение из %3, файла, загружаемого позже.</source>
        <translation>[%1] %2: the game reads the value from %3, a file loaded later.</translation>
    </message>
    <message>
        <source>Чтобы изменение действовало, назовите свой мод так, чтобы он загружался позже, например «%1».</source>
        <translation>For the change to count, name your mod so that it loads later, for example “%1”.</translation>
    </message>
    <message>
        <source>Изменение записано, но игра его не увидит:
%1</source>
        <translation>The change is written, but the game will not see it:
%1</translation>
    </message>
    <message>
        <source>(новый файл)</source>
        <translation>(new file)</translation>
    </message>
    <message>
        <source>Записано: %1 — %2</source>
        <translation>Written: %1 — %2</translation>
    </message>
    <message>
        <source>Записано: %1</source>
        <translation>Written: %1</translation>
    </message>
    <message>
        <source>%1 скопирован из архива %2</source>
        <translation>%1 copied out of the archive %2</translation>
    </message>
</context>
</TS>
