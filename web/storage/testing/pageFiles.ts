import * as Y from 'yjs';
import { encodeFrame } from '../frame';

/** A plain page file as device `device` writes it, holding one paragraph of `text`. */
export function paragraphPageFile(text: string, device = 'd2'): Uint8Array {
  const doc = new Y.Doc();
  const paragraph = new Y.XmlElement('paragraph');
  paragraph.insert(0, [new Y.XmlText(text)]);
  doc.getXmlFragment('default').insert(0, [paragraph]);
  return encodeFrame({ cihaz: device, zaman: 1 }, Y.encodeStateAsUpdate(doc));
}
