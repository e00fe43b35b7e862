import type { Editor } from '@tiptap/core';
import { useRef, type ReactNode } from 'react';
import type { AppStore } from '../../state/AppStore';
import { activeFormat, FONT_FAMILIES, formatPoints, HIGHLIGHT_COLORS, NOMINAL_BLOCK_SIZE, uploadImages } from '../../editor';
import { api } from '../../storage/ApiClient';
import { errorText } from '../../storage/errorText';
import { canShowDialog } from '../dialog/DialogHost';
import { Icon } from '../Icon';
import { useOpenMenu } from '../menu/MenuHost';
import { command, divider, heading, type MenuEntry } from '../menu/menuTypes';
import { BLOCK_NAMES, blockMenu, focused, fontMenu, sizeMenu } from './toolbarMenus';
import { useToolbarFold } from './useToolbarFold';
import './Toolbar.css';

/** The image types the image button accepts. */
export const IMAGE_TYPES = 'image/png,image/jpeg,image/gif,image/webp';

/** What the toolbar asks of the page view around it. */
export interface ToolbarActions {
  addSticky(kind: 'note' | 'text'): void;
  downloadMarkdown(): void;
  print(): void;
}

/**
 * The formatting toolbar of the open page, with the table and drawing rows when the selection is
 * in a table or on a drawing. Every action gives the editor focus first. Without an editor (the
 * page still loading) the controls are disabled.
 */
export function Toolbar({
  store,
  pageId,
  editor,
  actions,
}: {
  store: AppStore;
  pageId: string;
  editor: Editor | null;
  /** Changes with every editor transaction, so the active state is read again. */
  version: number;
  actions: ToolbarActions;
}) {
  const openMenu = useOpenMenu();
  const fileInput = useRef<HTMLInputElement>(null);
  const format = editor ? activeFormat(editor) : null;
  const off = !editor || !format;
  const run = (action: (editor: Editor) => void) => () => {
    if (!editor) return;
    editor.commands.focus();
    action(editor);
  };
  const menuWith = (build: (editor: Editor, button: HTMLElement) => MenuEntry[], narrow = false, alignRight = false) =>
    (event: React.MouseEvent<HTMLButtonElement>) => {
      if (!editor) return;
      const element = event.currentTarget;
      editor.commands.focus();
      openMenu({ entries: build(editor, element), anchor: { kind: 'button', element, alignRight }, narrow });
    };
  const menu = (build: (editor: Editor) => MenuEntry[], narrow = false, alignRight = false) => menuWith((e) => build(e), narrow, alignRight);
  const row = useRef<HTMLDivElement>(null);
  const fold = useToolbarFold(row);

  const blockName = format ? BLOCK_NAMES[format.block] : BLOCK_NAMES.paragraph;
  const family = format?.fontFamily ? FONT_FAMILIES.find((f) => f.key === format.fontFamily) : undefined;
  const size = format ? formatPoints(format.fontSize ?? NOMINAL_BLOCK_SIZE[format.block]) : formatPoints(NOMINAL_BLOCK_SIZE.paragraph);

  const toggleList = (kind: 'bullet' | 'ordered' | 'task') => (e: Editor) => {
    const chain = e.chain();
    (kind === 'bullet' ? chain.toggleBulletList() : kind === 'ordered' ? chain.toggleOrderedList() : chain.toggleTaskList()).run();
  };
  const insertTable = (e: Editor) => e.chain().insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run();
  const openDrawing = () => store.openDialog({ type: 'drawing', pageId, src: null });
  const listHighlights = () => store.openDialog({ type: 'highlights' });
  const pickImage = () => fileInput.current?.click();

  // What a fold moved off the row, at the top of the "…" menu.
  const folded = (e: Editor, more: HTMLElement): MenuEntry[] => {
    const entries: MenuEntry[] = [];
    if (fold >= 6) {
      entries.push(
        command(`Yazı tipi: ${family?.name ?? 'Varsayılan'}`, () => openMenu({ entries: fontMenu(e, format!), anchor: { kind: 'button', element: more, alignRight: true } })),
        command(`Yazı boyutu: ${size}`, () => openMenu({ entries: sizeMenu(e, format!), anchor: { kind: 'button', element: more, alignRight: true }, narrow: true })),
      );
    }
    if (fold >= 2) {
      entries.push(
        command('Madde işaretli liste', () => run(toggleList('bullet'))(), { checked: format?.bulletList }),
        command('Numaralı liste', () => run(toggleList('ordered'))(), { checked: format?.orderedList }),
        command('Yapılacak listesi', () => run(toggleList('task'))(), { checked: format?.taskList }),
      );
    }
    if (fold >= 3) {
      entries.push(
        heading('Fosforlu kalem', true),
        {
          kind: 'colors',
          colors: HIGHLIGHT_COLORS.map((colour) => ({ key: colour.key, name: `${colour.name} fosforlu`, color: colour.swatch })),
          current: format?.highlight ?? '',
          onPick: (key) => run((x) => x.chain().toggleHighlight({ color: key }).run())(),
        },
        command('Fosforlu işaretlenenleri listele', run(listHighlights), { disabled: !canShowDialog('highlights') }),
      );
    }
    if (fold >= 4) {
      entries.push(
        command('Tablo ekle', run(insertTable)),
        command('Kod bloğu', run((x) => x.chain().toggleCodeBlock().run()), { checked: format?.codeBlock }),
        command('Metin kutusu ekle', () => actions.addSticky('text')),
        command('Resim ekle', run(pickImage)),
      );
    }
    if (fold >= 5) {
      entries.push(command('Çizim kutusu ekle', run(openDrawing), { disabled: !canShowDialog('drawing') }), command('Post-it ekle', () => actions.addSticky('note')));
    }
    return entries.length > 0 ? [...entries, divider] : entries;
  };

  return (
    <div className="toolbars">
      <div ref={row} className={'toolbar' + (fold >= 1 ? ' toolbar-compact' : '')} role="toolbar" aria-label="Biçim araçları">
        <button type="button" className="tool-menu tool-block" disabled={off} aria-label={`Paragraf türü: ${blockName}`} onClick={menu((e) => blockMenu(e, format!))}>
          {blockName}
          <Icon name="chevron" size={13} />
        </button>
        {fold < 6 && (
          <>
            <button
              type="button"
              className="tool-menu tool-font"
              disabled={off}
              aria-label={`Yazı tipi: ${family?.name ?? 'Varsayılan'}`}
              title="Yazı tipi"
              onClick={menu((e) => fontMenu(e, format!))}
            >
              <span style={family ? { fontFamily: family.stack } : undefined}>{family?.name ?? 'Yazı tipi'}</span>
              <Icon name="chevron" size={13} />
            </button>
            <button
              type="button"
              className="tool-menu tool-size"
              disabled={off}
              aria-label={`Yazı boyutu: ${size} punto`}
              title="Yazı boyutu (punto)"
              onClick={menu((e) => sizeMenu(e, format!), true)}
            >
              {size}
              <Icon name="chevron" size={13} />
            </button>
          </>
        )}
        <Separator />
        <Tool label="Kalın" title="Kalın (Ctrl+B)" pressed={format?.bold} disabled={off} onClick={run((e) => e.chain().toggleBold().run())}>
          <b>K</b>
        </Tool>
        <Tool label="İtalik" title="İtalik (Ctrl+I)" pressed={format?.italic} disabled={off} onClick={run((e) => e.chain().toggleItalic().run())}>
          <i>T</i>
        </Tool>
        <Tool label="Altı çizili" title="Altı çizili (Ctrl+U)" pressed={format?.underline} disabled={off} onClick={run((e) => e.chain().toggleUnderline().run())}>
          <u>A</u>
        </Tool>
        {fold < 3 && (
          <>
            <Separator />
            <span className="tool-highlighter" aria-hidden="true">
              <Icon name="highlighter" />
            </span>
            {HIGHLIGHT_COLORS.map((colour) => (
              <button
                key={colour.key}
                type="button"
                className="tool-swatch"
                disabled={off}
                aria-label={`${colour.name} fosforlu`}
                title={`${colour.name} fosforlu kalem`}
                aria-pressed={format?.highlight === colour.key}
                style={{ background: colour.swatch }}
                onClick={run((e) => e.chain().toggleHighlight({ color: colour.key }).run())}
              />
            ))}
            <Tool label="Fosforlu işaretlenenleri listele" disabled={off || !canShowDialog('highlights')} onClick={run(listHighlights)}>
              <Icon name="list" />
            </Tool>
          </>
        )}
        {fold < 2 && (
          <>
            <Separator />
            <Tool label="Madde işaretli liste" pressed={format?.bulletList} disabled={off} onClick={run(toggleList('bullet'))}>
              <Icon name="list" />
            </Tool>
            <Tool label="Numaralı liste" pressed={format?.orderedList} disabled={off} onClick={run(toggleList('ordered'))}>
              <Icon name="ordered" />
            </Tool>
            <Tool label="Yapılacak listesi" pressed={format?.taskList} disabled={off} onClick={run(toggleList('task'))}>
              <Icon name="tasks" />
            </Tool>
          </>
        )}
        {fold < 5 && <Separator />}
        {fold < 4 && (
          <>
            <TextTool title="Tablo ekle" disabled={off} onClick={run(insertTable)} icon="table">
              Tablo ekle
            </TextTool>
            <TextTool title="Kod bloğu" disabled={off} pressed={format?.codeBlock} onClick={run((e) => e.chain().toggleCodeBlock().run())} icon="code">
              Kod bloğu
            </TextTool>
            <TextTool title="Metin kutusu ekle" disabled={off} onClick={() => actions.addSticky('text')} icon="textbox">
              Metin kutusu
            </TextTool>
            <TextTool title="Resim ekle" disabled={off} onClick={run(pickImage)} icon="image">
              Resim
            </TextTool>
          </>
        )}
        {fold < 5 && (
          <>
            <TextTool title="Çizim kutusu ekle" className="tool-drawing" disabled={off || !canShowDialog('drawing')} onClick={run(openDrawing)} icon="drawing">
              Çizim
            </TextTool>
            <TextTool title="Post-it ekle" className="tool-sticky" disabled={off} onClick={() => actions.addSticky('note')} icon="note">
              Post-it
            </TextTool>
          </>
        )}
        <div className="toolbar-gap" />
        {/* The find bar takes the focus itself; focusing the page first would leave its hit selected under the typing. */}
        <Tool label="Sayfada bul" title="Sayfada bul (Ctrl+F)" disabled={off} onClick={() => store.openFind(false)}>
          <Icon name="find" />
        </Tool>
        <Tool
          label="Sayfa işlemleri"
          title="Sayfa işlemleri: geçmiş, dışa aktarma"
          disabled={off}
          onClick={menuWith(
            (e, more) => [
              ...folded(e, more),
              command('Sayfada bul (Ctrl+F)', () => store.openFind(false)),
              command('Bul ve değiştir (Ctrl+H)', () => store.openFind(true)),
              command('Sayfa geçmişi', () => store.openDialog({ type: 'history', pageId })),
              divider,
              heading('Dışa aktar'),
              command('Markdown olarak indir', actions.downloadMarkdown),
              command('Yazdır ya da PDF olarak kaydet', actions.print),
            ],
            false,
            true,
          )}
        >
          <Icon name="more" />
        </Tool>
        <input
          ref={fileInput}
          type="file"
          accept={IMAGE_TYPES}
          multiple
          hidden
          onChange={(event) => {
            const files = [...(event.currentTarget.files ?? [])];
            event.currentTarget.value = '';
            if (!editor || files.length === 0) return;
            void uploadImages(editor, files, {
              upload: (file) => api.uploadImage(file, pageId),
              onError: (error) => store.toast(errorText(error), 'error'),
            });
          }}
        />
      </div>
      {editor && format?.table && (
        <div className="toolbar toolbar-row" role="toolbar" aria-label="Tablo araçları">
          <span className="toolbar-row-name">Tablo araçları</span>
          <TextTool onClick={run((e) => e.chain().addRowAfter().run())}>Satır ekle</TextTool>
          <TextTool onClick={run((e) => e.chain().addColumnAfter().run())}>Sütun ekle</TextTool>
          <TextTool onClick={run((e) => e.chain().deleteRow().run())}>Satırı sil</TextTool>
          <TextTool onClick={run((e) => e.chain().deleteColumn().run())}>Sütunu sil</TextTool>
          <TextTool onClick={run((e) => e.chain().deleteTable().run())}>Tabloyu sil</TextTool>
        </div>
      )}
      {editor && format?.drawingSrc && (
        <div className="toolbar toolbar-row" role="toolbar" aria-label="Çizim araçları">
          <span className="toolbar-row-name">Çizim araçları</span>
          <TextTool disabled={!canShowDialog('drawing')} onClick={run(() => store.openDialog({ type: 'drawing', pageId, src: format.drawingSrc }))}>
            Çizimi düzenle
          </TextTool>
          <TextTool onClick={run((e) => e.chain().deleteSelection().run())}>Çizimi sil</TextTool>
        </div>
      )}
    </div>
  );
}

function Separator() {
  return <span className="toolbar-separator" aria-hidden="true" />;
}

function Tool({
  label,
  title,
  pressed,
  disabled,
  onClick,
  children,
}: {
  label: string;
  title?: string;
  pressed?: boolean;
  disabled?: boolean;
  onClick: (event: React.MouseEvent<HTMLButtonElement>) => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className="tool"
      aria-label={label}
      title={title ?? label}
      aria-pressed={pressed === undefined ? undefined : pressed}
      disabled={disabled}
      onMouseDown={(event) => event.preventDefault()}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

function TextTool({
  title,
  pressed,
  disabled,
  className,
  icon,
  onClick,
  children,
}: {
  title?: string;
  pressed?: boolean;
  disabled?: boolean;
  className?: string;
  icon?: string;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className={'tool tool-text' + (className ? ` ${className}` : '')}
      title={title}
      aria-pressed={pressed === undefined ? undefined : pressed}
      disabled={disabled}
      onMouseDown={(event) => event.preventDefault()}
      onClick={onClick}
    >
      {icon && <Icon name={icon} />}
      <span className="tool-text-label">{children}</span>
    </button>
  );
}
