import * as Y from 'yjs';
import { pageContent } from './PageSummary';

/** A run of text with its marks, as the editor stores them: mark name → mark attributes. */
type Run = { text: string; marks?: Record<string, Record<string, unknown>> };
type Block = { paragraph: Run[] } | { heading: string } | { task: string };

const BOLD = { bold: {} };
const YELLOW = { highlight: { color: 'yellow' } };

/** The welcome page, block by block. */
export const WELCOME_BLOCKS: readonly Block[] = [
  {
    paragraph: [
      { text: 'Burası senin defterin. Solda ' },
      { text: 'renkli bölüm ayraçları ve bölümün konuları', marks: BOLD },
      { text: ', üstte konunun sayfaları, ortada yazı var. ' },
      { text: 'Yazdıkların kendiliğinden bu cihaza kaydedilir', marks: YELLOW },
      { text: ', Kaydet düğmesi yok.' },
    ],
  },
  { heading: 'İlk denemeler' },
  { task: 'Bir cümle seç, üstteki sarı fosforlu kaleme tıkla' },
  { task: 'Araç çubuğundan bir post-it ekle ve sayfada sürükle' },
  { task: 'Ctrl+V ile bir ekran görüntüsü yapıştır' },
  { task: 'Ctrl+K ile ara, Alt+N ile hızlı not aç' },
  {
    paragraph: [
      {
        text: 'Notların bu cihazdaki bir klasörde durur; yerini Ayarlar > "Notların klasörü" gösterir. Bu sayfayı silebilir ya da adını değiştirebilirsin.',
      },
    ],
  },
];

type Attributes = Record<string, string | number | boolean>;

/** Appends an element holding one text to `parent`, which already belongs to the document. */
function appendTextBlock(parent: Y.XmlFragment | Y.XmlElement, name: string, runs: Run[], attributes: Attributes = {}): void {
  const element = new Y.XmlElement<Attributes>(name);
  parent.insert(parent.length, [element as Y.XmlElement]);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  const text = new Y.XmlText();
  element.insert(0, [text]);
  // Explicit empty attributes end the previous run's marks instead of extending them.
  text.applyDelta(runs.map((run) => ({ insert: run.text, attributes: run.marks ?? {} })));
}

/**
 * Writes the welcome page into `doc`'s editor content, in one transaction: paragraphs, a level-2
 * heading, and consecutive tasks gathered into one task list of unchecked items. Every element
 * joins the document before its children, attributes and text are set.
 */
export function writeWelcomePage(doc: Y.Doc): void {
  doc.transact(() => {
    const content = pageContent(doc);
    let taskList: Y.XmlElement | null = null;
    for (const block of WELCOME_BLOCKS) {
      if ('task' in block) {
        if (!taskList) {
          taskList = new Y.XmlElement('taskList');
          content.insert(content.length, [taskList]);
        }
        const item = new Y.XmlElement<Attributes>('taskItem');
        taskList.insert(taskList.length, [item as Y.XmlElement]);
        item.setAttribute('checked', false);
        appendTextBlock(item as Y.XmlElement, 'paragraph', [{ text: block.task }]);
        continue;
      }
      taskList = null;
      if ('heading' in block) appendTextBlock(content, 'heading', [{ text: block.heading }], { level: 2 });
      else appendTextBlock(content, 'paragraph', block.paragraph);
    }
  });
}
