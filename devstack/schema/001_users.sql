-- The user's profile row: one per account, owned through user_id.
create table public.users (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null unique default auth.uid() references auth.users (id) on delete cascade,
  username text,
  specialty text,
  pvs text,
  output_mode text,
  output_mode_recommendation text,
  icd_row_strict boolean,
  use_normalbefund_textbausteine boolean,
  use_schnellvorlagen_textbausteine boolean,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

grant select, insert, update, delete on public.users to authenticated;

-- The pattern every table of user data follows:
-- 1. row-level security on;
-- 2. permissive policies: a user sees and writes only rows whose owner is auth.uid(), and a
--    write cannot hand a row to anyone else (with check);
-- 3. one restrictive policy: nothing at all below assurance level aal2.
alter table public.users enable row level security;

create policy users_select_own on public.users
  for select to authenticated
  using (user_id = auth.uid());

create policy users_insert_own on public.users
  for insert to authenticated
  with check (user_id = auth.uid());

create policy users_update_own on public.users
  for update to authenticated
  using (user_id = auth.uid())
  with check (user_id = auth.uid());

create policy users_delete_own on public.users
  for delete to authenticated
  using (user_id = auth.uid());

create policy users_require_aal2 on public.users
  as restrictive
  for all to authenticated
  using ((auth.jwt() ->> 'aal') = 'aal2')
  with check ((auth.jwt() ->> 'aal') = 'aal2');
