import { Extension, type Attributes } from '@tiptap/core';
import { Table, TableCell, TableHeader, TableRow } from '@tiptap/extension-table';

/** The library's cell attributes without `align`, which is no part of a stored page. */
function withoutAlign(attributes: Attributes | undefined): Attributes {
  const { align: _align, ...stored } = attributes ?? {};
  return stored;
}

const PageTableCell = TableCell.extend({
  addAttributes() {
    return withoutAlign(this.parent?.());
  },
});

const PageTableHeader = TableHeader.extend({
  addAttributes() {
    return withoutAlign(this.parent?.());
  },
});

/**
 * The library's table kit with resizable columns: `table`, `tableRow`, and `tableCell` and
 * `tableHeader` with exactly `colspan` (1), `rowspan` (1) and `colwidth` (null). Cell alignment,
 * which newer library versions add, is left out so that pages keep one stored form on every
 * device.
 */
export const PageTableKit = Extension.create({
  name: 'tableKit',
  addExtensions() {
    return [Table.configure({ resizable: true }), PageTableCell, PageTableHeader, TableRow];
  },
});
