-- A data table of the tests, built exactly as the schema's own tables: owned rows, forced
-- owner on write, aal2 required; and two procedures.
create table public.notes (
  id bigint generated always as identity primary key,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  title text not null,
  rank integer,
  body jsonb,
  unique (user_id, title)
);
grant select, insert, update, delete on public.notes to authenticated;
alter table public.notes enable row level security;
create policy notes_select_own on public.notes for select to authenticated using (user_id = auth.uid());
create policy notes_insert_own on public.notes for insert to authenticated with check (user_id = auth.uid());
create policy notes_update_own on public.notes for update to authenticated using (user_id = auth.uid()) with check (user_id = auth.uid());
create policy notes_delete_own on public.notes for delete to authenticated using (user_id = auth.uid());
create policy notes_require_aal2 on public.notes as restrictive for all to authenticated
  using ((auth.jwt() ->> 'aal') = 'aal2') with check ((auth.jwt() ->> 'aal') = 'aal2');

create function public.note_count() returns bigint language sql stable as $$ select count(*) from public.notes $$;
create function public.echo(message text) returns text language sql immutable as $$ select message $$;
